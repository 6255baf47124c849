#pragma once
// The one door of the game flow to online play: joining a host, hosting, publishing a game on the
// web service and uploading records. Online play is not built yet: every call answers that it is
// not available, with the reason, and changes nothing; the flow then keeps the menu, as it does
// after any failed join, host or publication.
#include <string>

namespace game {

struct GatewayResult {
  bool ok = false;
  std::string reason;    // why it failed, for the log and the user
};

class OnlineGateway {
public:
  virtual ~OnlineGateway() = default;
  virtual bool Available() const { return false; }
  // Joins the host at `address` ("host" or "host:port") as a guest.
  virtual GatewayResult Join(const std::string& address);
  // Opens a game on `port` as its host.
  virtual GatewayResult Host(int port);
  // Publishes the hosted game on the web service (again every ten minutes), or withdraws it.
  virtual GatewayResult Publish();
  virtual GatewayResult Withdraw();
  // Uploads the local player's records after the results, with its medal flags.
  virtual GatewayResult UploadRecords(int score, bool medal, bool bestOnline);
  // Leaves the session (errors are swallowed by the caller).
  virtual void Disconnect() {}
  virtual bool Online() const { return false; }
  virtual bool IsHost() const { return false; }
};

}  // namespace game

#pragma once
// The game flow's door to the web service: publishing a hosted game, withdrawing it and uploading
// records. The web client is not built yet: every call answers that it is not available, with the
// reason, and changes nothing. (Hosting and joining are the session's, game/net/session.h.)
#include <string>

namespace game {

struct GatewayResult {
  bool ok = false;
  std::string reason;    // why it failed, for the log and the user
};

class OnlineGateway {
public:
  virtual ~OnlineGateway() = default;
  // Publishes the hosted game on the web service (again every ten minutes), or withdraws it.
  virtual GatewayResult Publish();
  virtual GatewayResult Withdraw();
  // Uploads the local player's records after the results, with its medal flags.
  virtual GatewayResult UploadRecords(int score, bool medal, bool bestOnline);
};

}  // namespace game

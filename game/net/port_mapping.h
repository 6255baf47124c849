#pragma once
// Asks the router to forward the game's TCP port to this machine while a session is hosted: first
// UPnP IGD (miniupnpc), then NAT-PMP (libnatpmp), each with a short time-out. The mapping is
// removed again by Remove or with the object. When neither answers, the caller falls back to
// telling the player to open the port by hand.
#include <cstdint>
#include <string>

namespace game::net {

enum class MappingMethod { None, Upnp, NatPmp };

class PortMapping {
public:
  PortMapping() = default;
  ~PortMapping() { Remove(); }
  PortMapping(const PortMapping&) = delete;
  PortMapping& operator=(const PortMapping&) = delete;

  // Maps external `port` to this machine's `port`; waits at most about `timeoutMs` per method.
  MappingMethod Add(uint16_t port, int timeoutMs = 1500);
  void Remove();
  MappingMethod Method() const { return method_; }
  const std::string& Detail() const { return detail_; }   // what each method answered

private:
  MappingMethod method_ = MappingMethod::None;
  uint16_t port_ = 0;
  std::string controlUrl_, serviceType_;
  std::string detail_;
};

}  // namespace game::net

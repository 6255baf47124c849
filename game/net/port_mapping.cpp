/*
 * Opens and closes a forward of one TCP port on the router, trying UPnP through miniupnpc and,
 * only when that does not map it, NAT-PMP through libnatpmp. Add records which method worked,
 * together with the UPnP control URL and service type that Remove needs after the library's
 * structures are freed. Remove undoes whichever mapping is recorded and resets the method to None.
 * Each attempt appends a short note to the detail text.
 */
#include "game/net/port_mapping.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <natpmp.h>
#include <sys/select.h>

#include <chrono>
#include <cstring>

namespace game::net {
namespace {

constexpr const char* kDescription = "Skarnid Online";
// The lifetime in seconds requested for each mapping, by UPnP and by NAT-PMP alike.
constexpr int kLeaseSeconds = 7200;

bool NatPmpRequest(uint16_t port, uint32_t lifetime, int timeoutMs, std::string& detail) {
  natpmp_t natpmp;
  if (initnatpmp(&natpmp, 0, 0) < 0) {
    detail += "nat-pmp: no gateway; ";
    return false;
  }
  bool ok = false;
  if (sendnewportmappingrequest(&natpmp, NATPMP_PROTOCOL_TCP, port, port, lifetime) >= 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    natpmpresp_t response;
    int r = NATPMP_TRYAGAIN;
    // Waits on the socket for at most 100 ms at a time and asks libnatpmp to read or resend, until
    // the answer is not try-again or the time-out passes.
    while (r == NATPMP_TRYAGAIN && std::chrono::steady_clock::now() < end) {
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(natpmp.s, &fds);
      timeval wait{0, 100000};
      select(FD_SETSIZE, &fds, nullptr, nullptr, &wait);
      r = readnatpmpresponseorretry(&natpmp, &response);
    }
    // Only an answer to a TCP mapping counts as success.
    ok = r >= 0 && response.type == NATPMP_RESPTYPE_TCPPORTMAPPING;
    detail += ok ? "nat-pmp: mapped; " : "nat-pmp: no answer; ";
  } else {
    detail += "nat-pmp: request failed; ";
  }
  closenatpmp(&natpmp);
  return ok;
}

}  // namespace

MappingMethod PortMapping::Add(uint16_t port, int timeoutMs) {
  // Any earlier mapping is removed first, so one object holds at most one mapping.
  Remove();
  detail_.clear();
  port_ = port;
  const std::string portText = std::to_string(port);

  int error = 0;
  UPNPDev* devices = upnpDiscover(timeoutMs, nullptr, nullptr, 0, 0, 2, &error);
  if (devices) {
    UPNPUrls urls{};
    IGDdatas data{};
    char lan[64] = {0};
    // A result of 1 means a connected internet gateway; lan receives this machine's address, used
    // as the internal client of the mapping.
    if (UPNP_GetValidIGD(devices, &urls, &data, lan, sizeof lan) == 1) {
      const int r = UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, portText.c_str(), portText.c_str(),
                                        lan, kDescription, "TCP", nullptr, std::to_string(kLeaseSeconds).c_str());
      if (r == UPNPCOMMAND_SUCCESS) {
        method_ = MappingMethod::Upnp;
        // Copied because FreeUPNPUrls below releases urls, while Remove needs these later.
        controlUrl_ = urls.controlURL;
        serviceType_ = data.first.servicetype;
      }
      detail_ += r == UPNPCOMMAND_SUCCESS ? "upnp: mapped; " : "upnp: refused; ";
      FreeUPNPUrls(&urls);
    } else {
      detail_ += "upnp: no internet gateway; ";
    }
    freeUPNPDevlist(devices);
  } else {
    detail_ += "upnp: no answer; ";
  }
  // NAT-PMP is tried only when UPnP did not map the port.
  if (method_ == MappingMethod::None && NatPmpRequest(port, kLeaseSeconds, timeoutMs, detail_))
    method_ = MappingMethod::NatPmp;
  return method_;
}

void PortMapping::Remove() {
  const std::string portText = std::to_string(port_);
  switch (method_) {
    case MappingMethod::Upnp:
      UPNP_DeletePortMapping(controlUrl_.c_str(), serviceType_.c_str(), portText.c_str(), "TCP", nullptr);
      break;
    case MappingMethod::NatPmp: {
      std::string ignored;
      NatPmpRequest(port_, 0, 500, ignored);   // a lifetime of 0 removes the mapping
      break;
    }
    case MappingMethod::None:
      break;
  }
  // port_ is kept; it matters only while method_ names a mapping.
  method_ = MappingMethod::None;
}

}  // namespace game::net

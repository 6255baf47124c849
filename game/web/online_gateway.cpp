#include "game/web/online_gateway.h"

namespace game {
namespace {

GatewayResult NotAvailable() { return {false, "online play is not available in this version"}; }

}  // namespace

GatewayResult OnlineGateway::Join(const std::string&) { return NotAvailable(); }
GatewayResult OnlineGateway::Host(int) { return NotAvailable(); }
GatewayResult OnlineGateway::Publish() { return NotAvailable(); }
GatewayResult OnlineGateway::Withdraw() { return NotAvailable(); }
GatewayResult OnlineGateway::UploadRecords(int, bool, bool) { return NotAvailable(); }

}  // namespace game

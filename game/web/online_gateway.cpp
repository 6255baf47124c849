/*
 * Every gateway call returns the same failed result with a fixed reason and changes nothing; being
 * virtual, each can be overridden.
 */
#include "game/web/online_gateway.h"

namespace game {
namespace {

GatewayResult NotAvailable() { return {false, "the web service is not available in this version"}; }

}  // namespace

GatewayResult OnlineGateway::Publish() { return NotAvailable(); }
GatewayResult OnlineGateway::Withdraw() { return NotAvailable(); }
GatewayResult OnlineGateway::UploadRecords(int, bool, bool) { return NotAvailable(); }

}  // namespace game

// Any bytes as a reply of the web service: the markers, the host address, the notice and the
// games list are read without crashing, and every entry read is whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/web/web_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  const game::web::ReplyMarkers m = game::web::ReadReplyMarkers(reply);
  if (m.error < 0 || m.error > 4) __builtin_trap();
  std::string address;
  game::web::ReadCreatedAddress(reply, address);
  game::web::ReadServiceNotice(reply);
  const std::string_view body = game::web::CutAtEnd(reply);
  if (body.size() > reply.size()) __builtin_trap();
  const game::web::GamesList list = game::web::ReadGamesList(body);
  for (const game::web::TPartida& p : list.entries)
    if (p.Comentario.find('<') != std::string::npos && p.Comentario.find('>', p.Comentario.find('<')) != std::string::npos)
      __builtin_trap();
  game::web::EscapeUrl(std::string(body.substr(0, 256)));
  return 0;
}

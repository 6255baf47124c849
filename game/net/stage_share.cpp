// A stage travelling with the session. A guest that lacks the host's stage (or has another version
// of it) asks for it (111) beside its report (104); a host that shares its stages offers it (112)
// with the digest, the file count and the size; the guest's player accepts or refuses (114), and
// the host sends the files (115, 116, 117) a few at a time, only while the guest's connection has
// little waiting, so play keeps its pace. The guest checks every piece (stage_transfer.h), installs
// the stage in one step into the user's stages folder and says it has it (119). A copy that does
// not know these messages never asks and ignores an offer, so it keeps to the report alone.
#include <algorithm>

#include "game/net/chat.h"
#include "game/net/session.h"
#include "game/net/session_peer.h"
#include "game/player/jugador.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "stageformat/stage_folder.h"

namespace game {

using namespace net;

namespace {

// The host adds stage pieces for a guest only while less than this waits to leave for it (its
// queue and the system's), and at most kPieceBytesPerPoll in one poll: a guest's play traffic
// never queues behind more than about both together, and its queue stays below the bound at which
// a guest counts as not reading (64 KB).
constexpr size_t kPieceRoom = 16 * 1024;
constexpr size_t kPieceBytesPerPoll = 40 * 1024;
constexpr int kIdleLimitMs = 30000;   // a transfer without a piece this long has stopped

std::string Fill(const std::string& text, const std::string& value) { return platform::ReplaceAll(text, "%d", value); }

}  // namespace

// ---- the host's side ----

void NetSession::OfferStage(int sender, const std::string& folder) {
  Peer* peer = PeerOf(sender);
  GameFlow& flow = w_.Flow();
  const int index = flow.StageIndex(flow.ChosenStage);
  // A question about a stage no longer chosen is old: the announcement that follows it tells. Each
  // question costs the host a look at the stage's files, so a guest's count only now and then.
  if (!peer || peer->sinceAskMs < kAskPeriodMs || index < 0 || !platform::EqualsNoCase(flow.ChosenStage, folder))
    return;
  peer->sinceAskMs = 0;
  StageOfferInfo offer;
  offer.folder = flow.Stages[index].folder;
  StageManifest manifest;
  const std::optional<stage::StageLocation> where = stage::LocateStage(w_.ProgramFolder(), offer.folder);
  const TransferError readable = where ? ReadStageManifest(where->dir, manifest) : TransferError::CannotWrite;
  if (!w_.Config.Conexiones.CompartirFases || readable != TransferError::None) {
    SendTo(sender, StageOfferMessage(offer));
    Trace("stage_not_offered", w_.Config.Conexiones.CompartirFases ? TransferErrorName(readable) : "setting", sender);
    return;
  }
  offer.shared = true;
  offer.digest = manifest.digest;
  offer.files = manifest.files.size();
  offer.total = manifest.total;
  peer->offered = std::make_unique<StageSender>(where->dir, std::move(manifest));
  peer->offeredFolder = offer.folder;
  SendTo(sender, StageOfferMessage(offer));
  Trace("stage_offered", offer.folder + " " + std::to_string(offer.total), sender);
}

void NetSession::ApplyStageAnswer(int sender, StageAnswer answer) {
  Peer* peer = PeerOf(sender);
  if (!peer) return;
  switch (answer) {
    case StageAnswer::Accepted:
      if (!peer->offered) return;
      peer->sending = std::move(peer->offered);
      Trace("stage_sending", peer->offeredFolder, sender);
      AddChatLine(w_, "CPU", Fill(Msg("m144"), peer->ship->Nombre));
      return;
    case StageAnswer::Refused:
      if (peer->offered) AddChatLine(w_, "CPU", Fill(Msg("m145"), peer->ship->Nombre));
      break;
    case StageAnswer::HasIt:
      break;
    case StageAnswer::Stopped:
      if (peer->sending) Trace("stage_stopped", "by the guest", sender);
      peer->sending.reset();
      break;
  }
  peer->offered.reset();
}

void NetSession::ApplyStageHave(int sender, const std::string& folder) {
  TJugador* ship = ValidPlayer(sender) ? w_.PlayerByIndex[sender] : nullptr;
  if (!ship || ship->IsLocal || !platform::EqualsNoCase(folder, w_.Flow().ChosenStage)) return;
  if (hosting_) SendTo(0, StageHaveMessage(sender, folder));
  ship->StageMatch = true;
  AddChatLine(w_, "CPU", Fill(Msg("m146"), ship->Nombre));
  Trace("stage_have", folder, sender);
}

void NetSession::SendStagePieces() {
  std::string message, frame;
  for (auto& p : peers_) {
    if (!p->sending) continue;
    if (!platform::EqualsNoCase(p->offeredFolder, w_.Flow().ChosenStage)) {
      // The host chose another stage: this one is of no use there any more.
      if (BuildFrame(StageStopMessage(), frame)) p->link.Queue(frame);
      p->sending.reset();
      Trace("stage_stopped", "another stage", p->ship->PlayerIndex);
      continue;
    }
    if (p->link.Unsent() >= kPieceRoom) continue;
    size_t budget = kPieceBytesPerPoll;
    bool more = true;
    while (budget > 0 && (more = p->sending->NextPiece(message))) {
      if (!BuildFrame(message, frame)) continue;
      p->link.Queue(frame);
      budget -= std::min(budget, frame.size());
    }
    if (!more) {
      Trace("stage_sent", p->offeredFolder + " " + std::to_string(p->sending->Sent()), p->ship->PlayerIndex);
      p->sending.reset();
    }
    p->link.Flush();
  }
}

// ---- the guest's side ----

int NetSession::LocalStageFor(const StageInfo& info, int& named) const {
  const GameFlow& flow = w_.Flow();
  named = flow.StageIndex(info.folder);
  auto agrees = [&](int i) {
    return i >= 0 && flow.Stages[i].info.Digest.substr(0, 4) == info.check.substr(0, 4);
  };
  if (agrees(named)) return named;
  if (info.folder.empty()) return -1;
  if (platform::EqualsNoCase(alias_.hostFolder, info.folder))
    if (const int i = flow.StageIndex(alias_.localFolder); agrees(i)) return i;
  // A version received before and kept beside the one of that name.
  for (int i = 0; i < static_cast<int>(flow.Stages.size()); ++i)
    if (platform::EqualsNoCase(stage::SharedStageName(w_.ProgramFolder(), flow.Stages[i].folder), info.folder) && agrees(i))
      return i;
  return -1;
}

void NetSession::AskForStage(const std::string& folder) {
  if (w_.Config.Conexiones.RecibirFases <= 0) {
    AddChatLine(w_, "CPU", Msg("m148"));
    return;
  }
  askedStage_ = folder;
  SendTo(kHostIndex, StageAskMessage(folder));
  Trace("stage_asked", folder);
}

void NetSession::ApplyStageOffer(const StageOfferInfo& o) {
  // Only the answer to this copy's own question, and one transfer at a time.
  if (askedStage_.empty() || !platform::EqualsNoCase(askedStage_, o.folder) || incoming_) return;
  askedStage_.clear();
  if (!o.shared) {
    AddChatLine(w_, "ERROR", Fill(Msg("m143"), o.folder));
    Trace("stage_not_shared", o.folder);
    return;
  }
  StageOffer offer{platform::ToLowerAscii(o.digest), o.files, o.total, o.folder};
  // The same stage under another name here: nothing needs to travel.
  for (const stage::StageListing& s : w_.Flow().Stages) {
    if (s.info.Digest != offer.digest) continue;
    alias_ = {o.folder, s.folder, offer.digest};
    SendTo(kHostIndex, StageAnswerMessage(StageAnswer::HasIt));
    AddChatLine(w_, "CPU", Fill(Msg("m147"), s.folder));
    Trace("stage_recognised", s.folder);
    if (lastStageInfo_) ApplyStageInfo(*lastStageInfo_);
    return;
  }
  incoming_ = std::make_unique<Incoming>();
  incoming_->offer = offer;
  if (const TransferError e = CheckOffer(offer); e != TransferError::None) {
    StageTransferFailed(e, true);
    return;
  }
  Trace("stage_offer", o.folder + " " + std::to_string(o.total));
  incoming_->asking = true;
  if (w_.Config.Conexiones.RecibirFases >= 2) AnswerStageOffer(true);
}

void NetSession::AnswerStageOffer(bool accept) {
  if (!incoming_ || !incoming_->asking) return;
  incoming_->asking = false;
  if (!accept) {
    StageTransferFailed(TransferError::Refused, false);
    SendTo(kHostIndex, StageAnswerMessage(StageAnswer::Refused));
    return;
  }
  auto existing = [this](const std::string& folder) {
    const GameFlow& flow = w_.Flow();
    if (const int i = flow.StageIndex(folder); i >= 0) return flow.Stages[i].info.Digest;
    // A folder of that name that is not a whole stage still holds the name.
    const std::optional<stage::StageLocation> where = stage::LocateStage(w_.ProgramFolder(), folder);
    return where && platform::DirectoryExists(where->dir) ? std::string("-") : std::string();
  };
  incoming_->receiver = std::make_unique<StageReceiver>(stage::UserStagesFolder(), incoming_->offer, existing);
  if (const TransferError e = incoming_->receiver->Start(); e != TransferError::None) {
    StageTransferFailed(e, true);
    return;
  }
  SendTo(kHostIndex, StageAnswerMessage(StageAnswer::Accepted));
  Trace("stage_accepted", incoming_->offer.folder);
}

void NetSession::ApplyStagePiece(const ControlMessage& m) {
  if (!incoming_ || !incoming_->receiver) return;   // nothing accepted (or already given up)
  StageReceiver& r = *incoming_->receiver;
  incoming_->idleMs = 0;
  TransferError e = TransferError::None;
  switch (m.code) {
    case kCtlStageFile: {
      const std::optional<StageFileHeader> header = ParseStageFile(m.body);
      e = header ? r.BeginFile(header->name, header->size) : TransferError::BadData;
      break;
    }
    case kCtlStageData: {
      std::string bytes;
      e = Unescape(m.body, bytes) ? r.AddData(bytes) : TransferError::BadData;
      break;
    }
    case kCtlStageEnd: {
      std::string installed;
      e = r.Finish(installed);
      if (e == TransferError::None) {
        StageArrived(installed);
        return;
      }
      break;
    }
    default:   // kCtlStageStop
      StageTransferFailed(TransferError::HostStopped, false);
      return;
  }
  if (e != TransferError::None) StageTransferFailed(e, true);
}

void NetSession::WatchStageTransfer(int elapsedMs) {
  if (!incoming_ || !incoming_->receiver) return;
  incoming_->elapsedMs += elapsedMs;
  incoming_->idleMs += elapsedMs;
  const int limit = std::max(1000, w_.Config.Conexiones.TiempoFases);
  if (incoming_->elapsedMs > limit || incoming_->idleMs > std::min(limit, kIdleLimitMs))
    StageTransferFailed(TransferError::TimedOut, true);
}

void NetSession::StageTransferFailed(TransferError why, bool tellHost) {
  const std::string folder = incoming_ ? incoming_->offer.folder : askedStage_;
  // Whatever had arrived goes with the receiver: nothing half-installed stays.
  incoming_.reset();
  if (tellHost) SendTo(kHostIndex, StageAnswerMessage(StageAnswer::Stopped));
  AddChatLine(w_, "ERROR", Fill(Msg("m142"), folder) + " " + Msg(TransferErrorKey(why)));
  Trace("stage_refused", std::string(TransferErrorName(why)) + " " + folder);
}

void NetSession::StageArrived(const std::string& installed) {
  const StageOffer offer = incoming_->offer;
  const int ms = incoming_->elapsedMs;
  incoming_.reset();
  Trace("stage_received", installed + " " + std::to_string(offer.total) + " " + std::to_string(ms));
  w_.Flow().ListStagesAgain();
  if (!platform::EqualsNoCase(installed, offer.folder)) alias_ = {offer.folder, installed, offer.digest};
  AddChatLine(w_, "CPU", Fill(Msg("m112"), installed));
  if (lastStageInfo_) ApplyStageInfo(*lastStageInfo_);
}

NetSession::StageTransferView NetSession::StageTransfer() const {
  StageTransferView v;
  if (!incoming_) return v;
  v.shown = true;
  v.asking = incoming_->asking;
  v.folder = incoming_->offer.folder;
  v.total = incoming_->offer.total;
  v.received = incoming_->receiver ? incoming_->receiver->Received() : 0;
  return v;
}

}  // namespace game

#pragma once
// The stage events pass of a frame: the stage's list of stage events (types 1...20 of
// eventos.pme) walked in order up to the reference player's scroll position. Each event acts on
// the layers, the scroll or the music of the stage; an event that has done its work is freed
// and ends the pass, so at most one stage event finishes per frame.
//
//   Type   1-4  show background layer 1-4      fades the layer's opacity up to its Alpha
//          5-8  hide background layer 1-4      fades it to 0, then hides it
//          9    stop until enemy Valor dies    ScrollFactor 0 while that enemy lives; stays
//          10   stop for Valor seconds         ScrollFactor 0 until the stop timer has run
//          11   change scroll speed to Valor   ScrollFactor moves by 1 per 1024 ms
//          12-16 change to music 1-5           cross-fades to "Mapa1"..."Mapa5" (500 ms)
//          17/19 show/hide the stars, 18/20 show/hide the clouds (fades as for layers)
// Fades move by Valor x raw elapsed / 256 per frame. Types 9, 10 and 11 wait in the room
// (state 4); a layer the stage does not have makes its event finish at once; any other type
// stays in the list without effect.
#include "game/stage/stage_context.h"

namespace game {

class TMapa;

inline constexpr int kMusicFadeMs = 500;
inline constexpr double kScrollRamp = 1024;   // ms per unit of ScrollFactor
inline constexpr double kFadeUnit = 256;

// One pass over `mapa.StageEvents` with `position` the reference player's ScrollOffset; uses
// the frame values of `context` (ScrollFactor, raw elapsed, game state), its sound manager, its
// enemy test and traces "stage_event" for each event that finishes.
void RunStageEvents(TMapa& mapa, const StageContext& context, double position);

// A start of play at scroll position `position` (test play): every stage event before it takes
// effect at once, in list order, as a run from the stage's start leaves it there: layers, stars
// and clouds shown at their target opacity or hidden, the scroll speed set (a stop that held the
// scroll leaves it at 1.0 again), the last music change noted in CurrentMusic (the caller plays
// it). Those events leave the list; a "stop until enemy dies" and an unknown type stay, as they
// do in play. Call it before the enemy events before `position` are dropped.
void SettleStageEvents(TMapa& mapa, const StageContext& context, double position);

}  // namespace game

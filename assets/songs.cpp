/*
 * Composes the game's music note by note and encodes each song to MP3. Each track function fills a
 * Sequencer at its tempo with Progression (pads, bass line and arpeggio, one bar per chord), Drums
 * (16-character step patterns per bar) and Melody calls at beat offsets, and reports the song's
 * length in beats. The campaign songs reuse two templates, PlannedStageTrack and PlannedBossTrack,
 * filled from the plans SongsOf returns for each scenery. WriteMusic renders every track to a
 * temporary WAV, passes it to a lame child process with at most two running at once, and deletes
 * the WAVs at the end.
 */
#include "assets/songs.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

#include "assets/music.h"
#include "assets/campaign.h"
#include "assets/stage_art.h"

// The process environment, passed to posix_spawnp so lame inherits it.
extern char** environ;

namespace audio {

namespace {

using I = Instrument;

// Splits on whitespace; an empty or blank string gives an empty vector.
std::vector<std::string> Split(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  std::string t;
  while (in >> t) out.push_back(t);
  return out;
}

enum class BassStyle { Drive, Walk, Pulse, Hold };

// One bar per chord: pad, bass line and (optionally) a 16th-note arpeggio.
void Progression(Sequencer& s, double beat, const std::string& chords, BassStyle bass, bool arp, bool pad = true,
                 double level = 1.0) {
  // Each chord takes one 4-beat bar, and beat advances by 4 per chord.
  for (const auto& ch : Split(chords)) {
    const auto notes = ChordNotes(ch);
    const int root = notes[0] - 24;  // bass octave
    if (pad) {
      for (size_t k = 0; k < notes.size(); ++k) s.Note(I::Pad, beat, 4, notes[k], 0.22 * level, k % 2 ? 0.4 : -0.4);
    }
    switch (bass) {
      case BassStyle::Drive:
        // Eight eighth notes; the fourth and eighth (i = 3 and 7) jump an octave up.
        for (int i = 0; i < 8; ++i) s.Note(I::Bass, beat + i * 0.5, 0.4, root + (i % 4 == 3 ? 12 : 0), 0.55 * level);
        break;
      case BassStyle::Pulse:
        // Sixteen sixteenths; the first of each beat is louder, and i = 6 and 14 jump an octave
        // up.
        for (int i = 0; i < 16; ++i) s.Note(I::Bass, beat + i * 0.25, 0.2, root + (i % 8 == 6 ? 12 : 0), (i % 4 ? 0.4 : 0.6) * level);
        break;
      case BassStyle::Walk: {
        // Root, fifth and octave, then the chord's fourth note when it has one (e.g. the seventh
        // of a four-note chord), otherwise the fifth again.
        const int line[4] = {0, 7, 12, notes.size() > 3 ? notes[3] - notes[0] : 7};
        for (int i = 0; i < 4; ++i) s.Note(I::Bass, beat + i, 0.9, root + line[i], 0.5 * level);
        break;
      }
      case BassStyle::Hold:
        // One note held for 3.8 of the bar's 4 beats.
        s.Note(I::Bass, beat, 3.8, root, 0.5 * level);
        break;
    }
    if (arp) {
      for (int i = 0; i < 16; ++i) {
        // Cycles through the chord an octave up, adding a second octave on every other pass: for a
        // three-note chord, i = 0..2 add 12, i = 3..5 add 24, and i = 4 plays notes[1] + 24.
        const int n = notes[i % notes.size()] + 12 + (i / notes.size() % 2) * 12;
        s.Note(I::Arp, beat + i * 0.25, 0.2, n, 0.16 * level, (i % 2) ? 0.6 : -0.6);
      }
    }
    beat += 4;
  }
}

void Drums(Sequencer& s, double beat, int bars, const std::string& kick, const std::string& snare,
           const std::string& hat, double level = 1.0, bool fillLast = true) {
  for (int b = 0; b < bars; ++b) {
    // The last bar swaps its snare line for a fixed fill unless fillLast is false.
    const bool fill = fillLast && b == bars - 1;
    s.DrumBar(beat + b * 4, kick, fill ? "....x...x.x.xxxx" : snare, hat, level);
  }
}

// ---------------------------------------------------------------- menu: "Orbital Dawn"
Sequencer MenuTrack(double* beats) {
  // Four 8-bar sections at beats 0, 32, 64 and 96, 128 beats in all.
  Sequencer s(128);
  const std::string chordsA = "Dm Bb C Am Dm Bb C A", chordsB = "F C Dm Bb F C Bb A";
  const std::string melA =
      "D5/1 F5/0.5 A5/1.5 G5/0.5 F5/0.5 E5/0.5 F5/0.5 D5/2 r/1 C5/1 E5/0.5 G5/1.5 A5/0.5 G5/0.5 E5/3 r/1 "
      "D5/1 F5/0.5 A5/1.5 C6/0.5 A5/0.5 Bb5/1.5 A5/0.5 G5/1 F5/1 E5/1 G5/1 C6/1 Bb5/1 A5/3 r/1";
  const std::string melB =
      "A5/1.5 C6/0.5 C6/1 A5/1 G5/1.5 E5/0.5 C5/2 F5/1 A5/1 D6/1.5 C6/0.5 D6/2 Bb5/1 F5/1 "
      "A5/1 C6/1 F6/1.5 E6/0.5 E6/1 D6/0.5 C6/0.5 G5/2 F5/1 G5/1 Bb5/1 D6/1 C#6/2 E6/1 A5/1";
  // Bars 1-8: pads, arpeggio and a light beat.
  Progression(s, 0, chordsA, BassStyle::Hold, true);
  Drums(s, 0, 8, "x.......x.......", "................", "..x...x...x...x.", 0.7);
  // Bars 9-16: the theme.
  Progression(s, 32, chordsA, BassStyle::Drive, true);
  Drums(s, 32, 8, "x.....x.x.......", "....x.......x...", "x.x.x.x.x.x.x.x.");
  s.Melody(I::Lead, 32, melA, 0.5);
  // Bars 17-24: the lift to F major.
  Progression(s, 64, chordsB, BassStyle::Drive, true);
  Drums(s, 64, 8, "x.....x.x.x.....", "....x.......x...", "x.xox.xox.xox.xo");
  s.Melody(I::Lead, 64, melB, 0.5);
  // The crash marks the start of the B section.
  s.Hit(Drum::Crash, 64, 0.7);
  // Bars 25-32: the lift again with a brass answer a sixth below.
  Progression(s, 96, chordsB, BassStyle::Pulse, true);
  Drums(s, 96, 8, "x.....x.x.x.....", "....x.......x...", "xxxxxxxxxxxxxxxx");
  // The last section repeats the B theme with a lower brass copy under it.
  s.Melody(I::Lead, 96, melB, 0.5, 0, -0.2);
  s.Melody(I::Brass, 96, melB, 0.22, -9, 0.3);
  s.Hit(Drum::Crash, 96, 0.7);
  *beats = 128;
  return s;
}

// ---------------------------------------------------------------- room: "Lounge in orbit"
Sequencer ChatTrack(double* beats) {
  Sequencer s(92);
  const std::string chords = "Fmaj7 Em7 Dm7 Cmaj7 Bbmaj7 Am7 Gm7 C7";
  const std::string mel =
      "A5/1.5 G5/0.5 E5/2 G5/1 B5/1 D6/1 B5/1 C6/1.5 A5/0.5 F5/2 E5/1 G5/1 B5/2 "
      "D6/1.5 C6/0.5 A5/1 F5/1 E5/1 G5/1 C6/1 E6/1 D6/1.5 Bb5/0.5 G5/1 F5/1 E5/2 r/2";
  // Three 32-beat rounds: the first has only keys, walking bass and drums, pads join from the
  // second, the bell melody from the second, and a lower lead doubles it in the third.
  for (int round = 0; round < 3; ++round) {
    const double at = round * 32;
    // Electric piano comping on beats 1 and the "and" of 2.
    int bar = 0;
    for (const auto& ch : Split(chords)) {
      const auto n = ChordNotes(ch);
      for (double off : {0.0, 1.5, 3.0}) {
        // Chords are struck at offsets 0, 1.5 and 3 in each bar; the middle hit is held longer,
        // 1.2 beats against 0.9.
        for (size_t k = 0; k < n.size(); ++k) s.Note(I::Keys, at + bar * 4 + off, off == 1.5 ? 1.2 : 0.9, n[k], 0.22, k % 2 ? 0.3 : -0.3);
      }
      ++bar;
    }
    Progression(s, at, chords, BassStyle::Walk, false, round > 0, 0.8);
    for (int b = 0; b < 8; ++b) {
      // Soft swung hats, rim on 2 and 4.
      s.Hit(Drum::Kick, at + b * 4, 0.55);
      s.Hit(Drum::Kick, at + b * 4 + 2.5, 0.35);
      for (int q = 0; q < 4; ++q) {
        s.Hit(Drum::HiHat, at + b * 4 + q, 0.35);
        // The second hat lands two thirds of a beat after each beat, which gives the swing.
        s.Hit(Drum::HiHat, at + b * 4 + q + 0.66, 0.2);
      }
      s.Hit(Drum::Clap, at + b * 4 + 1, 0.3);
      s.Hit(Drum::Clap, at + b * 4 + 3, 0.3);
    }
    if (round > 0) s.Melody(I::Bell, at, mel, round == 1 ? 0.35 : 0.3, 0, round == 2 ? 0.3 : -0.1);
    if (round == 2) s.Melody(I::Lead, at, mel, 0.16, -12, -0.3);
  }
  *beats = 96;
  return s;
}

// ---------------------------------------------------------------- stage: "Orbita"
Sequencer StageTrack(double* beats) {
  Sequencer s(140);
  const std::string chordsA = "Em Em C D Em Em C B", chordsB = "Am D G Em Am D B B";
  const std::string melA =
      "E5/0.5 G5/0.5 B5/1 A5/0.5 G5/0.5 F#5/1 G5/0.5 E5/0.5 B4/1 E5/2 C6/1 B5/0.5 A5/0.5 G5/1 E5/1 "
      "F#5/1 A5/1 D6/1.5 C6/0.5 B5/0.5 A5/0.5 G5/0.5 F#5/0.5 E5/1 G5/1 B5/2 E6/1 D6/1 "
      "C6/1 E6/1 D6/1 C6/1 B5/2 D#6/1 F#6/1";
  const std::string melB =
      "A5/1 C6/1 E6/1.5 D6/0.5 F#6/1 E6/0.5 D6/0.5 A5/2 B5/1 D6/1 G6/1.5 F#6/0.5 E6/2 B5/2 "
      "C6/1 B5/0.5 A5/0.5 E5/1 A5/1 F#5/1 A5/1 D6/1 F#6/1 D#6/1.5 E6/0.5 F#6/2 B5/3 r/1";
  const std::string kick = "x.....x.x.....x.", snare = "....x.......x...", hat = "x.x.x.x.x.x.x.x.";
  // Intro: four bars of drums and bass.
  Progression(s, 0, "Em Em Em B", BassStyle::Drive, false, false);
  Drums(s, 0, 4, kick, "................", hat);
  Progression(s, 16, chordsA, BassStyle::Drive, true);
  Drums(s, 16, 8, kick, snare, hat);
  s.Melody(I::Lead, 16, melA, 0.5);
  s.Hit(Drum::Crash, 16, 0.7);
  Progression(s, 48, chordsB, BassStyle::Drive, true);
  Drums(s, 48, 8, kick, snare, "x.xox.xox.xox.xo");
  s.Melody(I::Lead, 48, melB, 0.5);
  Progression(s, 80, chordsA, BassStyle::Pulse, true);
  Drums(s, 80, 8, "x.x...x.x.x...x.", snare, "xxxxxxxxxxxxxxxx");
  // In the last A section the lead plays an octave up with brass at the original pitch.
  s.Melody(I::Lead, 80, melA, 0.45, 12, -0.2);
  s.Melody(I::Brass, 80, melA, 0.2, 0, 0.3);
  s.Hit(Drum::Crash, 80, 0.7);
  Progression(s, 112, chordsB, BassStyle::Pulse, true);
  Drums(s, 112, 8, "x.x...x.x.x...x.", snare, "xxxxxxxxxxxxxxxx");
  s.Melody(I::Lead, 112, melB, 0.5, 0, -0.2);
  s.Melody(I::Brass, 112, melB, 0.2, -12, 0.3);
  *beats = 144;
  return s;
}

// ---------------------------------------------------------------- boss: "Guardian"
Sequencer BossTrack(double* beats) {
  Sequencer s(160);
  const std::string chordsA = "Cm Cm Ab Bb Cm Cm Db G", chordsB = "Fm Fm Cm Cm Ab Bb G G";
  const std::string melA =
      "C5/0.5 Eb5/0.5 G5/0.5 C6/1 B5/0.5 C6/1 G5/1 Eb5/1 C5/2 Ab5/1 C6/1 Eb6/1 D6/1 D6/1.5 C6/0.5 Bb5/2 "
      "C6/0.5 D6/0.5 Eb6/1 D6/0.5 C6/0.5 G5/1 Eb6/1 D6/1 C6/1 G5/1 F5/1 Ab5/1 Db6/2 B5/1 D6/1 F6/1 B5/1";
  const std::string kick = "x..x..x.x..x..x.", snare = "....x.......x...";
  // The opening section has no arpeggio; the riff is carried by brass.
  Progression(s, 0, chordsA, BassStyle::Pulse, false);
  Drums(s, 0, 8, kick, snare, "x.x.x.x.x.x.x.x.");
  s.Melody(I::Brass, 0, melA, 0.45);
  s.Hit(Drum::Crash, 0, 0.8);
  Progression(s, 32, chordsA, BassStyle::Pulse, true);
  Drums(s, 32, 8, kick, snare, "xxxxxxxxxxxxxxxx");
  s.Melody(I::Lead, 32, melA, 0.5, 0, -0.2);
  s.Melody(I::Brass, 32, melA, 0.25, -12, 0.3);
  Progression(s, 64, chordsB, BassStyle::Pulse, true);
  Drums(s, 64, 8, "x.x.x.x.x.x.x.x.", "....x..x....x...", "xxxxxxxxxxxxxxxx");
  for (int b = 0; b < 8; ++b) {
    // Chord stabs on the off-beats.
    const auto n = ChordNotes(Split(chordsB)[b]);
    for (double off : {0.5, 1.75, 3.0})
      for (int note : n) s.Note(I::Brass, 64 + b * 4 + off, 0.3, note + 12, 0.2);
  }
  Progression(s, 96, chordsA, BassStyle::Pulse, true);
  Drums(s, 96, 8, kick, snare, "xxxxxxxxxxxxxxxx");
  s.Melody(I::Lead, 96, melA, 0.5, 12, -0.2);
  s.Melody(I::Brass, 96, melA, 0.3, 0, 0.3);
  s.Hit(Drum::Crash, 96, 0.8);
  *beats = 128;
  return s;
}

// ---------------------------------------------------------------- the campaign's stages

// A stage song: four bars of drums and bass, the A theme over chordsA, the B theme over
// chordsB, then A again with the counter instrument doubling it an octave down.
struct StageSongPlan {
  double bpm;
  const char* chordsA;
  const char* chordsB;
  const char* melodyA;   // 32 beats each
  const char* melodyB;
  Instrument lead, counter;
  BassStyle bass;
  const char* kick;
  const char* snare;
  const char* hat;
};

Sequencer PlannedStageTrack(const StageSongPlan& p, double* beats) {
  Sequencer s(p.bpm);
  // The intro repeats the first chord of chordsA for four bars, so chordsA must hold at least one
  // chord.
  const std::string firstChord = Split(p.chordsA)[0];
  Progression(s, 0, firstChord + " " + firstChord + " " + firstChord + " " + firstChord, p.bass, false, false);
  Drums(s, 0, 4, p.kick, "................", p.hat);
  Progression(s, 16, p.chordsA, p.bass, true);
  Drums(s, 16, 8, p.kick, p.snare, p.hat);
  s.Melody(p.lead, 16, p.melodyA, 0.5);
  s.Hit(Drum::Crash, 16, 0.7);
  Progression(s, 48, p.chordsB, p.bass, true);
  Drums(s, 48, 8, p.kick, p.snare, "xxxxxxxxxxxxxxxx");
  s.Melody(p.lead, 48, p.melodyB, 0.5, 0, -0.15);
  // In B the counter line plays an octave below the lead; in the final A the lead moves an octave
  // up and the counter stays at pitch.
  s.Melody(p.counter, 48, p.melodyB, 0.18, -12, 0.3);
  s.Hit(Drum::Crash, 48, 0.7);
  Progression(s, 80, p.chordsA, BassStyle::Pulse, true);
  Drums(s, 80, 8, p.kick, p.snare, "xxxxxxxxxxxxxxxx");
  s.Melody(p.lead, 80, p.melodyA, 0.45, 12, -0.2);
  s.Melody(p.counter, 80, p.melodyA, 0.25, 0, 0.3);
  s.Hit(Drum::Crash, 80, 0.7);
  *beats = 112;
  return s;
}

// A boss song: the riff over pulsing bass, then again with brass stabs on the off-beats and
// the riff doubled an octave up.
struct BossSongPlan {
  double bpm;
  const char* chords;
  const char* riff;   // 32 beats
  Instrument lead;
  const char* kick;
};

Sequencer PlannedBossTrack(const BossSongPlan& p, double* beats) {
  Sequencer s(p.bpm);
  Progression(s, 0, p.chords, BassStyle::Pulse, false);
  Drums(s, 0, 8, p.kick, "....x.......x...", "x.x.x.x.x.x.x.x.");
  s.Melody(p.lead, 0, p.riff, 0.45);
  s.Hit(Drum::Crash, 0, 0.8);
  Progression(s, 32, p.chords, BassStyle::Pulse, true);
  // The second pass uses a busier snare line than the first.
  Drums(s, 32, 8, p.kick, "....x..x....x.xx", "xxxxxxxxxxxxxxxx");
  const auto chords = Split(p.chords);
  for (size_t b = 0; b < chords.size(); ++b)
    for (double off : {0.5, 1.75, 3.0})
      for (int note : ChordNotes(chords[b])) s.Note(I::Brass, 32 + b * 4.0 + off, 0.3, note + 12, 0.16);
  s.Melody(p.lead, 32, p.riff, 0.45, 12, -0.2);
  // A quieter Lead copy at the original pitch sits under the lead's octave-up copy.
  s.Melody(I::Lead, 32, p.riff, 0.22, 0, 0.3);
  s.Hit(Drum::Crash, 32, 0.8);
  *beats = 64;
  return s;
}

struct CampaignSongs {
  const char* title;
  StageSongPlan stage;
  const char* bossTitle;
  BossSongPlan boss;
};

// Each scenery gets one stage plan and one boss plan, each with its own tempo, keys and
// instruments.
CampaignSongs SongsOf(art::Scenery scenery) {
  switch (scenery) {
    case art::Scenery::Surface:   // G minor, driving
      return {"Red Dunes",
              {150, "Gm Gm Eb F Gm Gm Eb D", "Cm F Bb Eb Cm F D D",
               "G5/1 Bb5/0.5 D6/1.5 C6/0.5 Bb5/0.5 A5/1 G5/1 D5/2 Eb5/0.5 G5/0.5 Bb5/1 C6/1 Bb5/1 "
               "A5/1.5 F5/0.5 C6/2 G5/1 Bb5/0.5 D6/1.5 F6/0.5 D6/0.5 Eb6/1 D6/1 Bb5/2 "
               "C6/1 Bb5/0.5 G5/0.5 Eb5/1 G5/1 F#5/2 A5/1 D6/1",
               "C6/1.5 Eb6/0.5 G6/1 F6/1 Eb6/1 D6/0.5 C6/0.5 A5/2 Bb5/1 D6/1 F6/1.5 D6/0.5 Eb6/2 G5/1 Bb5/1 "
               "C6/1 Eb6/1 G6/1 Eb6/1 F6/1.5 Eb6/0.5 D6/1 C6/1 D6/1 A5/1 F#5/1 A5/1 D6/3 r/1",
               I::Lead, I::Brass, BassStyle::Drive, "x.....x...x.x...", "....x.......x...", "x.x.x.x.x.x.x.x."},
              "Colossus",
              {164, "Gm Gm Eb F Gm Gm C D",
               "G5/0.5 G5/0.5 Bb5/0.5 G5/0.5 D6/1 C6/1 Bb5/0.5 A5/0.5 G5/1 D5/2 Eb5/0.5 G5/0.5 Bb5/0.5 Eb6/1.5 D6/1 "
               "C6/1 A5/1 F5/2 G5/0.5 Bb5/0.5 D6/0.5 G6/1.5 F6/1 D6/1 Bb5/1 G5/2 C6/0.5 Eb6/0.5 G6/1 Eb6/1 C6/1 "
               "D6/1 F#6/1 A6/2",
               I::Brass, "x..x..x.x..x..x."}};
    case art::Scenery::Cave:   // F# minor, heavy half time
      return {"Lava Depths",
              {118, "F#m F#m D E F#m F#m D C#", "Bm Bm F#m F#m D E C# C#",
               "F#5/2 A5/1 C#6/1 B5/1.5 A5/0.5 F#5/2 D5/1 F#5/1 A5/1 D6/1 C#6/2 B5/2 "
               "F#5/1 A5/1 C#6/1 F#6/1 E6/1.5 C#6/0.5 A5/2 B5/1 A5/1 F#5/1 D5/1 F5/2 G#5/1 C#6/1",
               "D6/2 C#6/1 B5/1 F#5/2 B5/2 A5/1 C#6/1 E6/1.5 C#6/0.5 F#6/4 "
               "F#6/1 E6/1 D6/1 A5/1 B5/1 C#6/1 E6/2 F6/2 C#6/1 G#5/1 C#6/3 r/1",
               I::Bell, I::Lead, BassStyle::Drive, "x.......x.x.....", "........x.......", "x...x...x...x..."},
              "Molten Jaws",
              {150, "F#m D F#m E F#m D C# C#",
               "F#5/0.5 F#5/0.5 A5/0.5 F#5/0.5 C#6/2 D6/1 C#6/0.5 A5/0.5 F#5/2 F#5/0.5 A5/0.5 C#6/0.5 F#6/0.5 E6/1 "
               "C#6/1 B5/1 G#5/1 E5/2 F#5/0.5 A5/0.5 C#6/1 F#6/1 E6/1 D6/1 F#6/1 A6/2 G#6/1 F6/1 C#6/1 G#5/1 "
               "C#6/2 F5/1 G#5/1",
               I::Lead, "x.x...x.x.x...x."}};
    case art::Scenery::Station:   // B minor, electronic
      return {"Station Alert",
              {132, "Bm G D A Bm G Em F#", "G A Bm Bm G A F# F#",
               "B5/0.5 B5/0.5 D6/0.5 B5/0.5 F#6/1 D6/1 G5/0.5 B5/0.5 D6/1 B5/1 G5/1 "
               "A5/0.5 A5/0.5 D6/0.5 A5/0.5 F#6/1 E6/1 C#6/2 A5/2 B5/0.5 D6/0.5 F#6/1 B6/1 A6/1 "
               "G6/1 F#6/0.5 E6/0.5 D6/2 E6/1 G6/1 B5/1 E6/1 F#6/2 A#5/1 C#6/1",
               "D6/1 G6/1 F#6/1 D6/1 E6/1 A6/1 G6/1 E6/1 F#6/1.5 D6/0.5 B5/2 r/1 B5/0.5 C#6/0.5 D6/1 F#6/1 "
               "G6/1.5 F#6/0.5 E6/1 D6/1 C#6/1 E6/1 A6/2 A#6/1 F#6/1 C#6/1 A#5/1 F#6/3 r/1",
               I::Keys, I::Arp, BassStyle::Pulse, "x...x...x...x...", "....x.......x...", "..x...x...x...x."},
              "Lockdown",
              {172, "Bm Bm G A Bm Bm Em F#",
               "B5/0.25 B5/0.25 B5/0.5 F#6/1 D6/1 B5/1 C#6/1 D6/1 F#5/2 G5/0.5 B5/0.5 D6/1 G6/1 F#6/1 "
               "E6/1 C#6/1 A5/2 B5/0.5 D6/0.5 F#6/1 B6/1 A6/1 F#6/1 D6/1 B5/2 E6/0.5 G6/0.5 B6/1 G6/1 E6/1 "
               "F#6/1 A#6/1 C#7/2",
               I::Lead, "x...x...x...x..x"}};
    case art::Scenery::Fleet:   // D minor, march
      return {"Armada",
              {150, "Dm Bb C Dm Dm Bb Gm A", "F C Dm Bb Gm C A A",
               "D5/0.75 D5/0.25 A5/1 A5/0.75 A5/0.25 D6/1 C6/0.5 Bb5/0.5 A5/0.5 G5/0.5 F5/2 "
               "E5/0.75 E5/0.25 G5/1 C6/1 E6/1 D6/3 r/1 A5/0.75 A5/0.25 D6/1 F6/1 E6/0.5 D6/0.5 "
               "F6/1 D6/1 Bb5/2 G5/0.75 Bb5/0.25 D6/1 G6/1 F6/1 E6/2 C#6/1 A5/1",
               "F5/1 A5/1 C6/1.5 A5/0.5 G5/1 C6/1 E6/2 F6/1.5 E6/0.5 D6/1 A5/1 Bb5/1 D6/1 F6/2 "
               "G6/1.5 F6/0.5 D6/1 Bb5/1 C6/1 E6/1 G6/2 A6/1.5 G6/0.5 E6/1 C#6/1 A5/3 r/1",
               I::Brass, I::Lead, BassStyle::Walk, "x.......x.......", "....x..x....x.xx", "x.x.x.x.x.x.x.x."},
              "Flagship",
              {156, "Dm Dm Bb C Dm Dm Gm A",
               "D5/0.75 D5/0.25 F5/0.75 D5/0.25 A5/2 G5/0.5 F5/0.5 E5/0.5 F5/0.5 D5/2 "
               "Bb4/0.5 D5/0.5 F5/0.5 Bb5/1.5 A5/1 G5/1 E5/1 C6/2 D6/0.75 D6/0.25 C6/0.75 A5/0.25 F5/2 "
               "A5/1 D6/1 F6/2 G5/0.5 Bb5/0.5 D6/1 G6/1 F6/1 E6/1 C#6/1 A5/2",
               I::Brass, "x..x..x.x.x..x.."}};
    case art::Scenery::Core:   // C# minor, fast
      return {"Core Pulse",
              {168, "C#m A B G#m C#m A F# G#", "A B C#m C#m A B G# G#",
               "C#6/0.5 E6/0.5 G#6/0.5 E6/0.5 C#6/0.5 E6/0.5 G#6/1 A6/1 G#6/0.5 E6/0.5 C#6/2 "
               "D#6/0.5 F#6/0.5 B6/1 A6/1 F#6/1 G#6/2 D#6/2 E6/0.5 G#6/0.5 C#7/1 B6/1 G#6/1 "
               "A6/1 E6/1 C#6/1 E6/1 F#6/1 A#6/1 C#7/1 A#6/1 G#6/2 C7/1 D#7/1",
               "E6/1 A6/1 C#7/1 A6/1 F#6/1 B6/1 D#7/1 B6/1 G#6/1.5 E6/0.5 C#6/2 r/1 C#6/0.5 D#6/0.5 E6/1 G#6/1 "
               "A6/1.5 G#6/0.5 E6/1 A6/1 B6/1 A6/0.5 G#6/0.5 F#6/2 G#6/1 C7/1 D#7/1 C7/1 G#6/3 r/1",
               I::Lead, I::Bell, BassStyle::Pulse, "x...x...x...x...", "....x.......x.x.", "xxxxxxxxxxxxxxxx"},
              "Leviathan",
              {180, "C#m C#m A B C#m C#m A G#",
               "C#6/0.25 C#6/0.25 E6/0.5 G#6/0.5 C#7/0.5 B6/1 G#6/1 A6/1 G#6/0.5 E6/0.5 C#6/2 "
               "E6/0.5 A6/0.5 C#7/1 B6/1 A6/1 B6/1 F#6/1 D#6/2 G#6/0.5 G#6/0.5 B6/0.5 G#6/0.5 E6/1 C#6/1 "
               "E6/1 G#6/1 C#7/2 C#7/1 A6/1 E6/1 A6/1 G#6/1 C7/1 D#7/2",
               I::Lead, "x.x.x.x.x.x.x.x."}};
  }
  // Any scenery value not handled above falls back to the Surface songs.
  return SongsOf(art::Scenery::Surface);
}

// ---------------------------------------------------------------- jingles
Sequencer GameOverTrack(double* beats) {
  Sequencer s(70);
  const char* chords[4] = {"Am", "F", "Dm", "E"};
  // Four chords of 2 beats each, then the first chord held for 4, 12 beats in all.
  for (int i = 0; i < 4; ++i)
    for (int n : ChordNotes(chords[i])) s.Note(I::Pad, i * 2, 2, n, 0.3);
  for (int n : ChordNotes("Am")) s.Note(I::Pad, 8, 4, n, 0.3);
  // The bass follows the chords, one note for each chord's span.
  s.Note(I::Bass, 0, 2, 45, 0.5);
  s.Note(I::Bass, 2, 2, 41, 0.5);
  s.Note(I::Bass, 4, 2, 38, 0.5);
  s.Note(I::Bass, 6, 2, 40, 0.5);
  s.Note(I::Bass, 8, 4, 33, 0.5);
  s.Melody(I::Bell, 0, "E5/1 C5/1 A5/1 F5/1 F5/1 D5/1 E5/0.5 D5/0.5 B4/1 A4/4", 0.5);
  s.Hit(Drum::Tom, 8, 0.6);
  *beats = 12;
  return s;
}

Sequencer StageClearTrack(double* beats) {
  Sequencer s(132);
  // The pickup uses 0.333 + 0.333 + 0.334 so the three notes add up to exactly one beat.
  s.Melody(I::Brass, 0, "C5/0.333 E5/0.333 G5/0.334 C6/1 G5/0.5 C6/0.5 E6/3", 0.5);
  s.Melody(I::Lead, 0, "C5/0.333 E5/0.333 G5/0.334 C6/1 G5/0.5 C6/0.5 E6/3", 0.3, 12);
  s.Melody(I::Brass, 6, "F5/0.5 A5/0.5 G5/0.5 B5/0.5 C6/4", 0.45);
  for (int n : ChordNotes("C")) s.Note(I::Pad, 0, 2, n, 0.3);
  for (int n : ChordNotes("F")) s.Note(I::Pad, 2, 4, n, 0.3);
  // The G chord lasts only one beat, leaving room for the snare roll before beat 8.
  for (int n : ChordNotes("G")) s.Note(I::Pad, 6, 1, n, 0.3);
  for (int n : ChordNotes("C")) s.Note(I::Pad, 8, 4, n + 12, 0.3);
  s.Note(I::Bass, 0, 2, 36, 0.6);
  s.Note(I::Bass, 2, 4, 41, 0.6);
  s.Note(I::Bass, 6, 2, 43, 0.6);
  s.Note(I::Bass, 8, 4, 36, 0.6);
  // A roll of eight hits, 0.125 beats apart, from beat 7 up to 7.875, rising from 0.3 to 0.72.
  for (int i = 0; i < 8; ++i) s.Hit(Drum::Snare, 7 + i * 0.125, 0.3 + i * 0.06);
  s.Hit(Drum::Crash, 0, 0.7);
  s.Hit(Drum::Crash, 8, 0.9);
  // Crash and kick land together with the final chord on beat 8.
  s.Hit(Drum::Kick, 8, 1.0);
  *beats = 12;
  return s;
}

// ---------------------------------------------------------------- encoding

struct Job {
  std::string wav, mp3, title;
};

// Starts lame on one file as a child process (no shell); -1 when it cannot be started.
pid_t StartLame(const Job& job) {
  // 112 kbit/s joint stereo, with title and artist tags.
  std::vector<std::string> args = {"lame", "--quiet", "--noreplaygain", "-b", "112", "-m", "j",
                                   "--tt", job.title, "--ta", "Skarnid Online", job.wav, job.mp3};
  std::vector<char*> argv;
  // argv points into the strings in args, so args must outlive the spawn call.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp finds lame on PATH.
  if (posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

bool Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  // Success needs a normal exit with status 0; a crash or a signal counts as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool WriteMusic(const std::string& distDir, std::vector<TrackFile>* written, std::string* error) {
  namespace fs = std::filesystem;
  struct Track {
    std::string path, title;
    std::function<Sequencer(double*)> make;
    // loop and tail are passed to Render.
    bool loop;
    double tail;
  };
  const std::string stage = std::string("Mapas/") + art::kSampleStage + "/Musicas/";
  std::vector<Track> tracks = {
      {"Musica/menu.mp3", "Orbital Dawn", MenuTrack, true, 0},
      {"Musica/chat.mp3", "Lounge in Orbit", ChatTrack, true, 0},
      {"Musica/gameover.mp3", "Game Over", GameOverTrack, false, 2.0},
      {"Musica/endlevel.mp3", "Stage Clear", StageClearTrack, false, 1.5},
      {stage + "orbita.mp3", "Orbita", StageTrack, true, 0},
      {stage + "jefe.mp3", "Guardian", BossTrack, true, 0},
  };
  // Each campaign stage adds a stage song and a boss song under its own folder.
  for (const art::CampaignStage& c : art::CampaignStages()) {
    const CampaignSongs songs = SongsOf(c.scenery);
    const std::string folder = std::string("Mapas/") + c.folder + "/Musicas/";
    tracks.push_back({folder + art::kStageSong, songs.title,
                      [songs](double* beats) { return PlannedStageTrack(songs.stage, beats); }, true, 0});
    tracks.push_back({folder + art::kBossSong, songs.bossTitle,
                      [songs](double* beats) { return PlannedBossTrack(songs.boss, beats); }, true, 0});
  }
  // Each track is encoded while the next ones render; at most two encoders run at once (the
  // build machine's two cores).
  std::vector<Job> jobs;
  std::vector<std::pair<pid_t, size_t>> running;   // encoder, its job
  bool ok = true;
  // Waits for the oldest encoder; a failure clears ok and sets the message, a later failure
  // overwrites it, and the loop keeps going.
  auto finishOldest = [&] {
    const auto [pid, job] = running.front();
    running.erase(running.begin());
    // pid is -1 when StartLame could not start lame.
    if (pid < 0 || !Wait(pid)) {
      ok = false;
      if (error) *error = "lame could not encode " + jobs[job].mp3;
    }
  };
  for (const auto& t : tracks) {
    double beats = 0;
    const Sequencer seq = t.make(&beats);
    // Rendering happens here while up to two earlier tracks are still encoding.
    const Buffer pcm = seq.Render(beats, t.loop, t.tail);
    const fs::path mp3 = fs::path(distDir) / t.path;
    fs::create_directories(mp3.parent_path());
    const std::string wav = mp3.string() + ".wav";
    // A WAV write failure stops new tracks, but the encoders already running are still waited for
    // below.
    if (!WriteWav(wav, pcm, 2, error)) {
      ok = false;
      break;
    }
    jobs.push_back({wav, mp3.string(), t.title});
    // Length in seconds: the buffer holds interleaved stereo samples, so its size is divided by 2
    // and then by the sample rate.
    if (written) written->push_back({t.path, pcm.size() / 2.0 / kRate});
    // Before starting a third encoder, the oldest must finish.
    if (running.size() == 2) finishOldest();
    running.push_back({StartLame(jobs.back()), jobs.size() - 1});
  }
  while (!running.empty()) finishOldest();
  // The temporary WAVs are deleted whether or not encoding succeeded.
  for (const auto& j : jobs) std::remove(j.wav.c_str());
  return ok;
}

}  // namespace audio

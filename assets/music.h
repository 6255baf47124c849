#pragma once
// A small music sequencer: notes and drum hits placed on a beat grid, rendered by a handful of
// synthesised instruments into a stereo buffer that loops seamlessly (tails wrap round to the
// start) or ends with its tail.
#include <string>
#include <vector>

#include "assets/synth.h"

namespace audio {

enum class Instrument { Lead, Bass, Pad, Arp, Keys, Brass, Bell };
enum class Drum { Kick, Snare, HiHat, OpenHat, Crash, Tom, Clap };

class Sequencer {
public:
  explicit Sequencer(double bpm) : bpm_(bpm) {}
  double Bpm() const { return bpm_; }

  void Note(Instrument inst, double beat, double beats, int midi, double velocity = 1.0, double pan = 0.0);
  void Hit(Drum drum, double beat, double velocity = 1.0);
  // A melody written as "E5/1 G5/0.5 r/0.5 ..." (note or r for rest, then length in beats);
  // returns the beat after its last note.
  double Melody(Instrument inst, double beat, const std::string& text, double velocity = 1.0,
                int transpose = 0, double pan = 0.0);
  // A drum bar from a 16-step pattern per drum ("x" full, "o" soft, "." none).
  void DrumBar(double beat, const std::string& kick, const std::string& snare, const std::string& hat,
               double velocity = 1.0);

  // Interleaved stereo at kRate, `beats` long; with `loop` the tails wrap to the start,
  // otherwise `tail` seconds are added at the end.
  Buffer Render(double beats, bool loop, double tail = 0) const;

private:
  struct Event {
    bool drum;
    int kind;
    double start, length;  // seconds
    int midi;
    double velocity, pan;
  };
  double Seconds(double beat) const { return beat * 60.0 / bpm_; }
  double bpm_;
  std::vector<Event> events_;
};

int NoteNumber(const std::string& name);  // "C#5" -> 73; "r" -> -1

// Chord tones (MIDI numbers around octave 4) of a chord name such as "Am", "F", "C7", "Bbmaj7",
// "Em7", "B", "Dm".
std::vector<int> ChordNotes(const std::string& chord);

}  // namespace audio

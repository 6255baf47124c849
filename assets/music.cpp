/*
 * Synthesizes music offline. Sequencer collects note and drum events whose beat positions are
 * turned into seconds by Seconds, and Melody and DrumBar turn small text notations into such
 * events. Render mixes every event into an interleaved stereo Buffer. Each voice is built in mono
 * sample by sample by RenderNote or RenderDrum from oscillators, filters and envelopes, then
 * panned, echoed, normalised and soft-clipped. NoteNumber and ChordNotes turn note names and chord
 * symbols into MIDI numbers.
 */
#include "assets/music.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <sstream>

namespace audio {

namespace {

struct Phase {
  double p = 0;
  // The phase counts cycles since the start, advancing by hz / kRate each sample, and is never
  // wrapped.
  double Step(double hz) { p += hz / kRate; return p; }
};

// Renders one note of an instrument into `out` (mono), `length` seconds held.
void RenderNote(Instrument inst, double hz, double length, double velocity, std::vector<double>& out) {
  Phase a, b, c, lfo;
  Filter f;
  const double release = inst == Instrument::Pad ? 0.6 : inst == Instrument::Bell ? 1.2 : 0.12;
  // The buffer holds the held length plus the release, and Keys gets 0.8 s more: a 0.5 s Lead note
  // gets 0.62 s of samples.
  const size_t n = static_cast<size_t>((length + release + (inst == Instrument::Keys ? 0.8 : 0)) * kRate);
  out.assign(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    switch (inst) {
      case Instrument::Lead: {
        // The vibrato is 0.6% deep and fades in over 0.2 s after the first 0.15 s, so short notes
        // start steady.
        const double vib = 1 + 0.006 * Osc(Wave::Sine, lfo.Step(5.5)) * std::min(1.0, std::max(0.0, t - 0.15) / 0.2);
        const double duty = 0.3 + 0.15 * Osc(Wave::Sine, t * 0.7);
        v = 0.55 * Osc(Wave::Square, a.Step(hz * vib), duty) + 0.3 * Osc(Wave::Saw, b.Step(hz * vib * 1.003));
        v = f.Low(v, 1800 + 2200 * Pluck(t, 0.005, 0.15), 0.2) * Adsr(t, length, 0.008, 0.12, 0.75, 0.1);
        break;
      }
      case Instrument::Brass: {
        v = 0.5 * Osc(Wave::Saw, a.Step(hz)) + 0.5 * Osc(Wave::Saw, b.Step(hz * 1.006));
        v = f.Low(v, 600 + 3000 * Adsr(t, length, 0.06, 0.25, 0.5, 0.1), 0.15) * Adsr(t, length, 0.03, 0.2, 0.8, 0.12);
        break;
      }
      case Instrument::Bass: {
        v = 0.6 * Osc(Wave::Saw, a.Step(hz)) + 0.4 * Osc(Wave::Square, b.Step(hz * 0.5), 0.5);
        v = f.Low(v, 180 + 1500 * Pluck(t, 0.002, 0.06), 0.45) * Adsr(t, length, 0.004, 0.1, 0.8, 0.05);
        break;
      }
      case Instrument::Pad: {
        v = (Osc(Wave::Saw, a.Step(hz * 0.996)) + Osc(Wave::Saw, b.Step(hz * 1.004)) + Osc(Wave::Saw, c.Step(hz * 2.001)) * 0.4) / 2.4;
        v = f.Low(v, 1400 + 500 * Osc(Wave::Sine, t * 0.25), 0.1) * Adsr(t, length, 0.35, 0.3, 0.8, release);
        break;
      }
      case Instrument::Arp: {
        v = Osc(Wave::Square, a.Step(hz), 0.25);
        // The Arp voice is cut to silence 50 ms after the held length.
        v = f.Low(v, 3500, 0.2) * Pluck(t, 0.002, 0.07) * (t < length + 0.05 ? 1 : 0);
        break;
      }
      case Instrument::Keys: {
        // Electric piano: a sine carrier with a decaying modulator at the same frequency.
        const double env = Pluck(t, 0.003, 0.45) * (t < length ? 1 : std::max(0.0, 1 - (t - length) / 0.25));
        const double m = Osc(Wave::Sine, b.Step(hz)) * 2.2 * Pluck(t, 0.001, 0.12);
        // The modulator value is an index in radians. Dividing it by 2π turns it into cycles, the
        // unit the phase uses.
        v = Osc(Wave::Sine, a.Step(hz) + m / (2 * M_PI)) * env;
        break;
      }
      case Instrument::Bell: {
        const double env = Pluck(t, 0.002, 0.35);
        // A modulator at 3.5 times the pitch gives the Bell inharmonic partials, and the
        // modulation decays with the same envelope as the sound.
        const double m = Osc(Wave::Sine, b.Step(hz * 3.5)) * 1.8 * env;
        v = Osc(Wave::Sine, a.Step(hz) + m / (2 * M_PI)) * env;
        break;
      }
    }
    out[i] = v * velocity;
  }
}

void RenderDrum(Drum drum, double velocity, uint64_t seed, std::vector<double>& out) {
  art::Rng rng(seed);
  Phase a;
  Filter f, g;
  // Crash lasts 1.6 s, the open hat and the kick 0.35 s, and every other drum 0.25 s.
  const double len = drum == Drum::Crash ? 1.6 : drum == Drum::OpenHat ? 0.35 : drum == Drum::Kick ? 0.35 : 0.25;
  out.assign(static_cast<size_t>(len * kRate), 0.0);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    switch (drum) {
      case Drum::Kick:
        // The kick pitch glides from 160 Hz down to 42 Hz, with a very short noise click on top.
        // tanh then saturates the sum.
        v = Osc(Wave::Sine, a.Step(Glide(160, 42, t, 0.09))) * Pluck(t, 0.001, 0.09) + 0.3 * rng.Signed() * Pluck(t, 0.0005, 0.003);
        v = std::tanh(1.6 * v);
        break;
      case Drum::Snare:
        v = 0.55 * f.Band(rng.Signed(), 3200, 0.3) * Pluck(t, 0.001, 0.06) + 0.45 * Osc(Wave::Triangle, a.Step(Glide(240, 180, t, 0.05))) * Pluck(t, 0.001, 0.03);
        break;
      case Drum::Clap:
        // The clap is three noise bursts 12 ms apart, summed as one envelope over the band-passed
        // noise.
        for (double k : {0.0, 0.012, 0.024}) v += t >= k ? Pluck(t - k, 0.0005, 0.02) : 0;
        v = f.Band(rng.Signed(), 1500, 0.5) * v * 0.9;
        break;
      case Drum::HiHat:
        v = 0.5 * f.High(rng.Signed(), 8000, 0.2) * Pluck(t, 0.0005, 0.018);
        break;
      case Drum::OpenHat:
        v = 0.45 * f.High(rng.Signed(), 7000, 0.3) * Pluck(t, 0.001, 0.09);
        break;
      case Drum::Crash:
        // The crash uses a second filter so that the band-pass state stays apart from the
        // high-pass one.
        v = 0.4 * (f.High(rng.Signed(), 5000, 0.1) + 0.3 * g.Band(rng.Signed(), 3000, 0.4)) * Pluck(t, 0.002, 0.35);
        break;
      case Drum::Tom:
        v = Osc(Wave::Sine, a.Step(Glide(180, 90, t, 0.15))) * Pluck(t, 0.001, 0.1);
        break;
    }
    out[i] = v * velocity;
  }
}

}  // namespace

int NoteNumber(const std::string& name) {
  // An empty name or a rest starting with 'r' gives -1, which Melody skips.
  if (name.empty() || name[0] == 'r') return -1;
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int n = base[(name[0] - 'A') % 7];
  size_t i = 1;
  if (i < name.size() && name[i] == '#') { ++n; ++i; }
  else if (i < name.size() && name[i] == 'b') { --n; ++i; }
  const int octave = i < name.size() ? std::stoi(name.substr(i)) : 4;
  // MIDI number from letter, accidental and octave (4 by default): "A4" gives 12 × 5 + 9 = 69, and
  // "C#5" gives 12 × 6 + 1 = 73.
  return 12 * (octave + 1) + n;
}

std::vector<int> ChordNotes(const std::string& chord) {
  size_t i = 1;
  std::string root = chord.substr(0, 1);
  if (chord.size() > 1 && (chord[1] == '#' || chord[1] == 'b')) { root += chord[1]; ++i; }
  const std::string q = chord.substr(i);
  // The root is always placed in octave 4, and any quality not listed gives a major triad: "F#m7"
  // gives 66, 69, 73, 76.
  const int r = NoteNumber(root + "4");
  if (q == "m") return {r, r + 3, r + 7};
  if (q == "m7") return {r, r + 3, r + 7, r + 10};
  if (q == "7") return {r, r + 4, r + 7, r + 10};
  if (q == "maj7") return {r, r + 4, r + 7, r + 11};
  if (q == "sus4") return {r, r + 5, r + 7};
  return {r, r + 4, r + 7};
}

void Sequencer::Note(Instrument inst, double beat, double beats, int midi, double velocity, double pan) {
  // Start and length are stored in seconds at the time of the call.
  events_.push_back({false, static_cast<int>(inst), Seconds(beat), Seconds(beats), midi, velocity, pan});
}

void Sequencer::Hit(Drum drum, double beat, double velocity) {
  // A drum hit has no length or pitch and is always centred.
  events_.push_back({true, static_cast<int>(drum), Seconds(beat), 0, 0, velocity, 0});
}

double Sequencer::Melody(Instrument inst, double beat, const std::string& text, double velocity, int transpose,
                         double pan) {
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    const size_t slash = token.find('/');
    // Each token is "note/beats", as in "E5/0.5". A note sounds for 92% of its length to leave a
    // gap, but the beat always advances by the full length, rests included. The return value is
    // the next free beat, so calls can be chained.
    const double len = std::stod(token.substr(slash + 1));
    const int midi = NoteNumber(token.substr(0, slash));
    if (midi >= 0) Note(inst, beat, len * 0.92, midi + transpose, velocity, pan);
    beat += len;
  }
  return beat;
}

void Sequencer::DrumBar(double beat, const std::string& kick, const std::string& snare, const std::string& hat,
                        double velocity) {
  auto lane = [&](const std::string& p, Drum d, double level) {
    // Each pattern has up to 16 steps a quarter beat apart. 'x' plays at full level and 'o' at
    // half. 'O' always plays an open hat, whatever the lane.
    for (size_t i = 0; i < p.size() && i < 16; ++i) {
      if (p[i] == 'x') Hit(d, beat + i * 0.25, velocity * level);
      else if (p[i] == 'o') Hit(d, beat + i * 0.25, velocity * level * 0.5);
      else if (p[i] == 'O') Hit(Drum::OpenHat, beat + i * 0.25, velocity * level);
    }
  };
  lane(kick, Drum::Kick, 1.0);
  lane(snare, Drum::Snare, 0.8);
  lane(hat, Drum::HiHat, 0.5);
}

Buffer Sequencer::Render(double beats, bool loop, double tail) const {
  const size_t length = static_cast<size_t>(Seconds(beats) * kRate);
  // Looping output is exactly the loop length, and voices that run past the end wrap to the start.
  // Otherwise `tail` seconds are appended and anything beyond them is cut.
  const size_t total = loop ? length : length + static_cast<size_t>(tail * kRate);
  std::vector<double> left(total, 0.0), right(total, 0.0);
  std::vector<double> drumVoice;
  // A note sounds the same wherever it is played: each one is rendered once.
  std::map<std::tuple<int, int, double, double>, std::vector<double>> notes;
  uint64_t seed = 1;
  for (const auto& e : events_) {
    const std::vector<double>* rendered = &drumVoice;
    if (e.drum) {
      RenderDrum(static_cast<Drum>(e.kind), e.velocity, seed++, drumVoice);
    } else {
      auto [it, isNew] = notes.try_emplace({e.kind, e.midi, e.length, e.velocity});
      if (isNew) RenderNote(static_cast<Instrument>(e.kind), MidiToHz(e.midi), e.length, e.velocity, it->second);
      rendered = &it->second;
    }
    const std::vector<double>& voice = *rendered;
    // Constant-power panning: pan -1 gives a left gain of 1 and a right gain of 0, and pan 0 gives
    // about 0.707 to each side.
    const double gl = std::sqrt(0.5 * (1 - e.pan)), gr = std::sqrt(0.5 * (1 + e.pan));
    const size_t start = static_cast<size_t>(e.start * kRate);
    for (size_t i = 0; i < voice.size(); ++i) {
      size_t at = start + i;
      if (at >= total) {
        if (!loop) break;
        at %= total;
      }
      left[at] += voice[i] * gl;
      right[at] += voice[i] * gr;
    }
  }
  // A stereo echo (a dotted eighth) gives the mix some space; it wraps too when looping.
  const size_t delay = static_cast<size_t>(Seconds(0.75) * kRate);
  std::vector<double> l2 = left, r2 = right;
  // Each pass adds 22% of the other channel from 0.75 beats earlier. Those earlier samples are
  // already echoed, so the echoes bounce between the sides and feed back. When not looping, the
  // first `delay` samples have no source and are skipped.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < total; ++i) {
      const size_t from = i >= delay ? i - delay : (loop ? i + total - delay : total);
      if (from >= total) continue;
      l2[i] += 0.22 * r2[from];
      r2[i] += 0.22 * l2[from];
    }
  }
  Buffer out(total * 2);
  double peak = 0;
  for (size_t i = 0; i < total; ++i) peak = std::max({peak, std::abs(l2[i]), std::abs(r2[i])});
  // The peak is scaled to 0.9, then tanh rounds it off and is divided by tanh(1.1): 0.9 ends up
  // near 0.946. A silent mix keeps k at 1 and stays zero.
  const double k = peak > 0 ? 0.9 / peak : 1;
  for (size_t i = 0; i < total; ++i) {
    out[2 * i] = static_cast<float>(std::tanh(l2[i] * k * 1.1) / std::tanh(1.1));
    out[2 * i + 1] = static_cast<float>(std::tanh(r2[i] * k * 1.1) / std::tanh(1.1));
  }
  return out;
}

}  // namespace audio

/*
 * Synthesises each sound effect one sample at a time from oscillators, filters and envelopes, then
 * levels it and writes it as a WAV file. Render calls a generator lambda once per sample in time
 * order. Each generator owns its Phase accumulators, Filters and an Rng seeded with a fixed
 * number, so that state advances in step with the samples. Some sounds are built on others: Blast
 * sits under Muerte, Wall and the explosions, and Bell sits under Chime and Regenerative. Table
 * pairs each file name with its maker and target loudness, and WriteSounds walks it in order,
 * stopping at the first failed write.
 */
#include "assets/sounds.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "assets/synth.h"

namespace audio {

namespace {

using Gen = std::function<double(double t)>;

Buffer Render(double seconds, const Gen& gen) {
  // The length is truncated, so seconds * kRate rounds down to a whole sample count.
  Buffer b(static_cast<size_t>(seconds * kRate));
  // The generator gets the time in seconds (i / kRate) and is called exactly once per index, in
  // increasing order, which the stateful phases and filters inside it rely on.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>(gen(static_cast<double>(i) / kRate));
  return b;
}

// A phase accumulator, so frequency sweeps stay continuous.
struct Phase {
  double p = 0;
  // Phase is counted in cycles (hz / kRate per sample), which is why FM offsets elsewhere are
  // divided by 2π before being added. Step must run once per sample for the pitch to come out
  // right.
  double Step(double hz) { p += hz / kRate; return p; }
};

// tanh keeps any drive level inside (-1, 1) and rounds off peaks instead of cutting them.
double SoftClip(double x) { return std::tanh(x); }

// A burst of filtered noise with a falling cutoff and a deep pitch-dropping thump: the base
// of every explosion.
Buffer Blast(double seconds, double cutoffFrom, double cutoffTo, double thumpHz, double thumpLevel, uint64_t seed,
             double crackle) {
  art::Rng rng(seed);
  Filter lp, crack;
  Phase thump;
  // Parameters are copied, but the noise source, filters and thump phase are captured by
  // reference; this is fine because Render finishes before Blast returns.
  return Render(seconds, [=, &rng, &lp, &crack, &thump](double t) mutable {
    // The main envelope decays with a time constant of 22% of the length, while the cutoff below
    // glides over 80% of it.
    const double env = Pluck(t, 0.004, seconds * 0.22);
    const double n = rng.Signed();
    double v = lp.Low(n, Glide(cutoffFrom, cutoffTo, t, seconds * 0.8), 0.2) * env;
    if (thumpLevel > 0) {
      // The thump falls to 35% of its starting pitch over 0.35 s. With thumpLevel 0 (Explosion1)
      // this branch is skipped and the thump phase never advances.
      v += thumpLevel * Osc(Wave::Sine, thump.Step(Glide(thumpHz, thumpHz * 0.35, t, 0.35))) * Pluck(t, 0.002, 0.12);
    }
    // Sparse pops: the chance per sample is 1.2% at full envelope and shrinks as the blast fades.
    if (crackle > 0 && rng.Uniform() < 0.012 * env) v += crackle * rng.Signed();
    // A band-passed copy of the same noise gives a short crack in the first few milliseconds.
    v += 0.25 * crack.Band(n, 2500, 0.5) * Pluck(t, 0.001, 0.03);
    return SoftClip(v * 1.4);
  });
}

Buffer DisparoNormal() {
  Phase ph;
  art::Rng rng(1);
  return Render(0.14, [&](double t) {
    const double f = Glide(1900, 380, t, 0.11);
    // A square sweep from 1900 to 380 Hz, plus a noise click lasting only the first few
    // milliseconds.
    return (0.7 * Osc(Wave::Square, ph.Step(f), 0.3) + 0.15 * rng.Signed() * Pluck(t, 0.001, 0.008)) *
           Pluck(t, 0.002, 0.035);
  });
}

Buffer Muerte() {
  Buffer b = Blast(1.7, 3500, 120, 90, 0.9, 2, 0.6);
  Phase ph;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // A sinking whine under the blast: the ship going down.
    b[i] += static_cast<float>(0.25 * Osc(Wave::Square, ph.Step(Glide(700, 55, t, 1.2)), 0.4) * Adsr(t, 1.0, 0.01, 0.2, 0.7, 0.5));
  }
  return b;
}

Buffer Laser() {
  Phase a, b, lfo;
  Filter f;
  return Render(0.38, [&](double t) {
    const double vib = Osc(Wave::Sine, lfo.Step(38)) * 0.015;
    const double hz = Glide(820, 1100, t, 0.3) * (1 + vib);
    // The second voice sits at 2.01 times the pitch, slightly off an octave, so the two beat
    // against each other.
    const double v = 0.5 * Osc(Wave::Saw, a.Step(hz)) + 0.35 * Osc(Wave::Square, b.Step(hz * 2.01), 0.25);
    return f.Low(v, 5000, 0.3) * Adsr(t, 0.26, 0.005, 0.05, 0.7, 0.1);
  });
}

Buffer Meteo() {
  Phase a, b, c;
  Filter f;
  art::Rng rng(4);
  return Render(0.5, [&](double t) {
    // Two saws 3 Hz apart (180 and 183 Hz) beat, and a square an octave below adds weight.
    const double v = 0.45 * Osc(Wave::Saw, a.Step(Glide(180, 240, t, 0.4))) + 0.45 * Osc(Wave::Saw, b.Step(Glide(183, 244, t, 0.4))) +
                     0.25 * Osc(Wave::Square, c.Step(Glide(90, 120, t, 0.4))) + 0.3 * rng.Signed();
    return SoftClip(1.5 * f.Low(v, Glide(600, 4200, t, 0.2), 0.55)) * Adsr(t, 0.36, 0.01, 0.08, 0.8, 0.12);
  });
}

Buffer Screw() {
  Phase car, mod;
  return Render(0.55, [&](double t) {
    const double m = Osc(Wave::Sine, mod.Step(32)) * 4.0;
    const double hz = Glide(280, 1050, t, 0.45);
    // mod.p is the modulator's raw cycle count. Halving it drives a square gate at half the 32 Hz
    // modulator rate, which chops the FM tone.
    return Osc(Wave::Sine, car.Step(hz) + m / (2 * M_PI) * 0.3) * 0.6 * (0.6 + 0.4 * Osc(Wave::Square, mod.p * 0.5, 0.5)) *
           Adsr(t, 0.42, 0.01, 0.05, 0.85, 0.12);
  });
}

Buffer Ripple() {
  Phase a, trem;
  return Render(0.32, [&](double t) {
    const double tr = 0.5 + 0.5 * Osc(Wave::Sine, trem.Step(26));
    return Osc(Wave::Triangle, a.Step(Glide(380, 950, t, 0.25))) * tr * Adsr(t, 0.22, 0.005, 0.05, 0.8, 0.1);
  });
}

Buffer UpLaser() {
  Phase a, b;
  return Render(0.2, [&](double t) {
    const double hz = Glide(500, 1700, t, 0.12);
    return (0.6 * Osc(Wave::Square, a.Step(hz), 0.5) + 0.3 * Osc(Wave::Saw, b.Step(hz * 1.5))) * Pluck(t, 0.003, 0.05);
  });
}

// Short square-wave notes one after another (pickups and jingles).
Buffer Arpeggio(const std::vector<int>& notes, double step, double tail, double duty, double vibrato = 0) {
  Phase a, lfo;
  // Total length is one step per note plus the tail; notes must not be empty, because the index
  // clamp below subtracts 1 from its size.
  const double len = step * notes.size() + tail;
  return Render(len, [&](double t) {
    // The clamp keeps the tail on the last note. For CogerCapsula ({88, 95}, step 0.06, tail
    // 0.08), t = 0.15 gives t / step = 2.5, which is clamped to note 1, with local = 0.09.
    const size_t i = std::min(notes.size() - 1, static_cast<size_t>(t / step));
    const double local = t - i * step;
    // Vibrato is in semitones, since it is added to the MIDI note, and it fades in over the first
    // 0.1 s.
    const double vib = vibrato * Osc(Wave::Sine, lfo.Step(7)) * std::min(1.0, t / 0.1);
    const double hz = MidiToHz(notes[i] + vib);
    // Only the last note's decay is stretched by the tail: (0.06 + 0.08) × 0.45 = 0.063 in the
    // example above.
    const double last = i + 1 == notes.size() ? tail : 0;
    return 0.55 * Osc(Wave::Square, a.Step(hz), duty) * Pluck(local, 0.003, (step + last) * 0.45);
  });
}

Buffer CogerCapsula() { return Arpeggio({88, 95}, 0.06, 0.08, 0.5); }

Buffer CogerArma() {
  Buffer b = Arpeggio({72, 76, 79, 84, 88}, 0.045, 0.22, 0.25, 0.3);
  Phase s;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[i] += static_cast<float>(0.15 * Osc(Wave::Sine, s.Step(Glide(1500, 3000, t, 0.3))) * Pluck(t, 0.05, 0.08));
  }
  return b;
}

Buffer Bell(double hz, double ratio, double index, double seconds, double halfLife) {
  Phase car, mod;
  return Render(seconds, [&](double t) {
    const double env = Pluck(t, 0.002, halfLife);
    // The modulation depth follows the envelope, so the tone grows purer as it dies away.
    const double m = Osc(Wave::Sine, mod.Step(hz * ratio)) * index * env;
    return Osc(Wave::Sine, car.Step(hz) + m / (2 * M_PI)) * env;
  });
}

Buffer DisparoFallado() { return Bell(2300, 1.41, 5, 0.2, 0.035); }

Buffer Disparo1() {
  Phase a, b;
  Filter f;
  art::Rng rng(15);
  return Render(0.7, [&](double t) {
    const double v = 0.5 * Osc(Wave::Saw, a.Step(Glide(160, 105, t, 0.5))) + 0.5 * Osc(Wave::Saw, b.Step(Glide(161.5, 106, t, 0.5))) +
                     0.2 * rng.Signed();
    return SoftClip(2 * f.Low(v, Glide(300, 2400, t, 0.12), 0.6)) * Adsr(t, 0.5, 0.02, 0.1, 0.8, 0.18);
  });
}

Buffer Disparo2() {
  Phase a, lfo;
  return Render(0.28, [&](double t) {
    const double hz = Glide(760, 300, t, 0.22) * (1 + 0.03 * Osc(Wave::Sine, lfo.Step(30)));
    return 0.6 * Osc(Wave::Square, a.Step(hz), 0.35) * Adsr(t, 0.18, 0.004, 0.04, 0.7, 0.08);
  });
}

Buffer Disparo3() {
  Phase a, b;
  return Render(0.55, [&](double t) {
    const double hz = Glide(200, 1300, t, 0.45);
    return (0.45 * Osc(Wave::Saw, a.Step(hz)) + 0.3 * Osc(Wave::Square, b.Step(hz * 0.5), 0.2)) *
           Adsr(t, 0.42, 0.01, 0.05, 0.8, 0.12);
  });
}

Buffer Pause() {
  Phase a;
  return Render(0.28, [&](double t) {
    const double hz = t < 0.12 ? 880 : 660;
    const double local = t < 0.12 ? t : t - 0.12;
    return 0.6 * Osc(Wave::Triangle, a.Step(hz)) * Pluck(local, 0.004, 0.05);
  });
}

Buffer Error() {
  Phase a;
  return Render(0.34, [&](double t) {
    const bool on = t < 0.13 || (t > 0.18 && t < 0.31);
    return on ? 0.5 * Osc(Wave::Square, a.Step(118), 0.5) : 0.0;
  });
}

Buffer Chat() {
  Phase a;
  return Render(0.16, [&](double t) {
    const double hz = t < 0.06 ? 1320 : 1760;
    return 0.55 * Osc(Wave::Sine, a.Step(hz)) * Pluck(t < 0.06 ? t : t - 0.06, 0.003, 0.03);
  });
}

Buffer Chime(const std::vector<int>& notes) {
  // The buffer has a fixed length of 0.55 s. Each note starts 70 ms after the previous one, so
  // three notes end at 0.14 + 0.4 = 0.54 s; anything past the end is dropped by the bound below.
  Buffer out(static_cast<size_t>(0.55 * kRate));
  for (size_t k = 0; k < notes.size(); ++k) {
    const Buffer b = Bell(MidiToHz(notes[k]), 2.0, 1.6, 0.4, 0.09);
    const size_t at = static_cast<size_t>(k * 0.07 * kRate);
    for (size_t i = 0; i < b.size() && at + i < out.size(); ++i) out[at + i] += b[i] * 0.5f;
  }
  return out;
}

Buffer Wall() {
  Buffer b = Blast(0.32, 2800, 500, 140, 0.5, 24, 0.3);
  art::Rng rng(25);
  Filter f;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[i] += static_cast<float>(0.5 * f.Band(rng.Signed(), 1400, 0.7) * Pluck(t, 0.001, 0.05));
  }
  return b;
}

Buffer Regenerative() {
  Buffer b = Bell(1900, 2.76, 3, 0.4, 0.08);
  art::Rng rng(26);
  Filter f;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Bell and high-passed noise are mixed 60/40, with the noise gated to a short burst at the
    // start.
    b[i] = static_cast<float>(0.6 * b[i] + 0.4 * f.High(rng.Signed(), 5000, 0.3) * Pluck(t, 0.001, 0.04));
  }
  return b;
}

Buffer Esqueleto() {
  art::Rng rng(27);
  Filter f;
  Phase wood;
  // Click start times in seconds; each click sounds for a 50 ms window after its start.
  const double clicks[7] = {0.0, 0.05, 0.085, 0.14, 0.2, 0.235, 0.3};
  return Render(0.42, [&](double t) {
    double v = 0;
    for (double c : clicks) {
      const double local = t - c;
      if (local < 0 || local > 0.05) continue;
      // The filter and wood phase are shared by all clicks, so they step once per active click on
      // any sample where two windows overlap.
      v += Pluck(local, 0.0005, 0.008) * (0.6 * f.Band(rng.Signed(), 2600, 0.75) + 0.5 * Osc(Wave::Sine, wood.Step(520)));
    }
    return v;
  });
}

Buffer DisparoEnemigo() {
  Phase a, b;
  return Render(0.13, [&](double t) {
    const double hz = Glide(950, 480, t, 0.1);
    return (0.5 * Osc(Wave::Square, a.Step(hz), 0.5) + 0.3 * Osc(Wave::Triangle, b.Step(hz * 0.5))) * Pluck(t, 0.002, 0.03);
  });
}

// Scales to the target RMS loudness, never beyond the peak limit.
void Level(Buffer& b, double rms, double peak) {
  // Sum of squares and peak are measured in one pass.
  double sum = 0, top = 0;
  for (float v : b) {
    sum += static_cast<double>(v) * v;
    top = std::max(top, static_cast<double>(std::abs(v)));
  }
  // An empty or silent buffer is left as is, which also avoids dividing by zero.
  if (b.empty() || top <= 0) return;
  // The smaller of the two gains wins. For example, a target RMS of 0.25 with a measured RMS of
  // 0.1 wants 2.5, but a peak of 0.5 under a 0.95 limit allows only 1.9, so 1.9 is used.
  const double gain = std::min(peak / top, rms / std::sqrt(sum / b.size()));
  for (float& v : b) v = static_cast<float>(v * gain);
}

struct Sound {
  const char* name;
  std::function<Buffer()> make;
  double loudness = 0.25;  // target RMS: sounds that repeat fast sit lower in the mix
};

// Built once on first call. Entries are written in this order, and each name becomes the WAV file
// name.
const std::vector<Sound>& Table() {
  static const std::vector<Sound> table = {
      {"DisparoNormal", DisparoNormal, 0.17},
      {"Muerte", Muerte},
      {"Laser", Laser},
      {"Meteo", Meteo},
      {"Screw", Screw},
      {"Ripple", Ripple},
      {"UpLaser", UpLaser},
      {"CogerCapsula", CogerCapsula},
      {"CogerArma", CogerArma},
      {"Explosion1", [] { return Blast(0.3, 4200, 700, 0, 0, 11, 0.2); }},
      {"Explosion2", [] { return Blast(0.5, 3600, 400, 120, 0.6, 12, 0.3); }},
      {"Explosion3", [] { return Blast(0.9, 3000, 200, 90, 0.8, 13, 0.5); }},
      {"Explosion4", [] {
         // Three blasts one after another and a long rumble: a boss breaking apart.
         Buffer out(static_cast<size_t>(2.0 * kRate));
         // Start times of the three blasts. The last lasts 1.3 s from 0.62 s, ending at 1.92 s,
         // inside the 2 s buffer.
         const double at[3] = {0, 0.28, 0.62};
         for (int k = 0; k < 3; ++k) {
           // Each later blast gets a lower cutoff and thump (3200/2700/2200 Hz, 80/70/60 Hz) and
           // its own seed.
           const Buffer b = Blast(1.3, 3200 - k * 500, 150, 80 - k * 10, 0.9, 14 + k, 0.6);
           const size_t o = static_cast<size_t>(at[k] * kRate);
           for (size_t i = 0; i < b.size() && o + i < out.size(); ++i) out[o + i] += b[i] * 0.6f;
         }
         FadeOut(out, 0.4);
         return out;
       }},
      {"DisparoFallado", DisparoFallado},
      {"Disparo1", Disparo1},
      {"Disparo2", Disparo2},
      {"Disparo3", Disparo3},
      {"Pause", Pause},
      {"Error", Error},
      {"Chat", Chat, 0.18},
      {"JugadorEntra", [] { return Chime({84, 88, 91}); }},
      {"JugadorSale", [] { return Chime({91, 88, 84}); }},
      {"Vida", [] { return Arpeggio({84, 88, 91, 96, 100}, 0.06, 0.25, 0.5, 0.25); }},
      {"Wall", Wall},
      {"Regenerative", Regenerative},
      {"Esqueleto", Esqueleto},
      {"DisparoEnemigo", DisparoEnemigo, 0.17},
  };
  return table;
}

}  // namespace

bool WriteSounds(const std::string& distDir, std::string* error) {
  // A failure to create the folder is ignored here; it shows up as a failed WriteWav below.
  const std::filesystem::path dir = std::filesystem::path(distDir) / "Sonidos";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const auto& s : Table()) {
    Buffer b = s.make();
    // Levelling comes before the short fade, so the fade's end stays at silence whatever the gain.
    Level(b, s.loudness, 0.95);
    FadeOut(b, 0.01);
    if (!WriteWav((dir / (std::string(s.name) + ".wav")).string(), b, 1, error)) return false;
  }
  return true;
}

}  // namespace audio

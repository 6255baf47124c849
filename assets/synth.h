#pragma once
// The generator's synthesiser kit: oscillators, envelopes, noise, a state-variable filter and
// WAV output. Sound effects and the music sequencer are built from these.
#include <cstdint>
#include <string>
#include <vector>

#include "assets/rng.h"

namespace audio {

constexpr int kRate = 22050;
using Buffer = std::vector<float>;

enum class Wave { Sine, Square, Saw, Triangle };

// One oscillator sample at `phase` in turns (the fractional part is used); `duty` for squares.
double Osc(Wave wave, double phase, double duty = 0.5);

// Chamberlin state-variable filter; cutoff in Hz, resonance 0 (none) .. 0.95.
class Filter {
public:
  double Low(double in, double cutoff, double resonance);
  double High(double in, double cutoff, double resonance);
  double Band(double in, double cutoff, double resonance);

private:
  void Run(double in, double cutoff, double resonance);
  double low_ = 0, band_ = 0, high_ = 0;
};

// Exponential glide from a to b over `time` seconds, then b.
double Glide(double a, double b, double t, double time);
// Attack, then exponential decay with the given half-life.
double Pluck(double t, double attack, double halfLife);
// Linear attack / decay / sustain / release envelope; `length` is the held time.
double Adsr(double t, double length, double a, double d, double s, double r);

double MidiToHz(double midi);

void FadeOut(Buffer& b, double seconds);
// 16-bit little-endian PCM WAV; `channels` 1 (mono) or 2 (samples interleaved).
std::string WavBytes(const Buffer& samples, int channels, int rate = kRate);
bool WriteWav(const std::string& path, const Buffer& samples, int channels, std::string* error);

}  // namespace audio

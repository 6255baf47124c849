/*
 * Implements the synth kit: oscillators read a phase in turns, a state-variable filter keeps its
 * three outputs in one shared state, envelopes map seconds to gain, and the WAV writer packs
 * clamped samples as 16-bit PCM. Each filter call advances that state, so a filter needs exactly
 * one call per sample.
 */
#include "assets/synth.h"

#include <algorithm>
#include <cmath>

#include "platform/paths.h"

namespace audio {

double Osc(Wave wave, double phase, double duty) {
  // Only the fractional part is used, so a phase of 2.25 and one of -0.75 both give 0.25.
  const double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine: return std::sin(2 * M_PI * p);
    case Wave::Square: return p < duty ? 1.0 : -1.0;
    case Wave::Saw: return 2 * p - 1;
    // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back to -1.
    case Wave::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
  }
  return 0;
}

void Filter::Run(double in, double cutoff, double resonance) {
  // Cutoff is held to 20 Hz .. kRate / 6, which is 3675 Hz.
  const double f = 2 * std::sin(M_PI * std::clamp(cutoff, 20.0, kRate / 6.0) / kRate);
  // Damping: resonance 0 gives q = 2.05 and 0.95 gives 0.15. Less damping means a sharper peak.
  const double q = 2 * (1 - std::clamp(resonance, 0.0, 0.95)) + 0.05;
  // Two passes per sample keep the filter stable at high cutoffs.
  for (int i = 0; i < 2; ++i) {
    low_ += f * band_;
    high_ = in - low_ - q * band_;
    band_ += f * high_;
  }
}

// Each getter runs the filter once, so one sample needs exactly one call.
double Filter::Low(double in, double cutoff, double resonance) { Run(in, cutoff, resonance); return low_; }
double Filter::High(double in, double cutoff, double resonance) { Run(in, cutoff, resonance); return high_; }
double Filter::Band(double in, double cutoff, double resonance) { Run(in, cutoff, resonance); return band_; }

double Glide(double a, double b, double t, double time) {
  if (t >= time) return b;
  // a must be nonzero and share b's sign. For example, 100 to 200 over 1 s gives 141.4 at t = 0.5.
  return a * std::pow(b / a, t / time);
}

double Pluck(double t, double attack, double halfLife) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::pow(0.5, (t - attack) / halfLife);
}

double Adsr(double t, double length, double a, double d, double s, double r) {
  auto held = [&](double x) {
    if (x < a) return x / a;
    if (x < a + d) return 1 - (1 - s) * (x - a) / d;
    return s;
  };
  if (t < 0) return 0;
  if (t < length) return held(t);
  // Release starts from the level reached at `length`, even if the attack had not finished.
  const double atRelease = held(length);
  return t - length < r ? atRelease * (1 - (t - length) / r) : 0;
}

double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

void FadeOut(Buffer& b, double seconds) {
  const size_t n = std::min(b.size(), static_cast<size_t>(seconds * kRate));
  // The last sample is scaled by 0, rising linearly towards 1 n samples from the end.
  for (size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / n);
}

std::string WavBytes(const Buffer& samples, int channels, int rate) {
  std::string s;
  auto put = [&s](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 255));
  };
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  s += "RIFF";
  // The RIFF size counts the 36 header bytes after this field plus the data.
  put(36 + data, 4);
  s += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * channels * 2, 4);
  put(channels * 2, 2);
  put(16, 2);
  s += "data";
  put(data, 4);
  for (float v : samples) {
    const long q = std::lround(std::clamp(static_cast<double>(v), -1.0, 1.0) * 32767);
    // Stored as two's complement: -1.0 becomes -32767, written as 0x8001.
    put(static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(q))), 2);
  }
  return s;
}

bool WriteWav(const std::string& path, const Buffer& samples, int channels, std::string* error) {
  if (platform::WriteFileBytes(path, WavBytes(samples, channels))) return true;
  if (error) *error = "cannot write " + path;
  return false;
}

}  // namespace audio

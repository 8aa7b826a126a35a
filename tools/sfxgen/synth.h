// Parameter-driven effect synthesiser: one Params struct describes one voice (oscillator,
// pitch movement, envelope and filters); an Effect mixes a few voices and is rendered to
// a normalised mono signal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sfx {

inline constexpr int kSampleRate = 44100;

enum class Wave { Square, Saw, Sine, Triangle, Noise };

struct Params {
    Wave wave = Wave::Square;
    double freq = 440.0;       // start frequency, Hz (for noise: rate of new random values / 8)
    double slide = 0.0;        // pitch slide, octaves per second
    double deltaSlide = 0.0;   // change of the slide, octaves per second^2
    double duty = 0.5;         // square duty cycle, 0..1
    double dutySweep = 0.0;    // change of the duty cycle per second
    double vibDepth = 0.0;     // vibrato depth, semitones
    double vibSpeed = 0.0;     // vibrato rate, Hz
    double arpTime = 0.0;      // seconds after the voice starts when the pitch jumps; 0 = never
    double arpSemis = 0.0;     // size of that jump, semitones
    double attack = 0.0;       // seconds, linear rise (at least 1 ms is always used)
    double sustain = 0.05;     // seconds at full level
    double punch = 0.0;        // extra level at the start of the sustain, fading to 0 over it
    double decay = 0.1;        // seconds, falling to silence
    int decayPower = 2;        // decay curve: level = (1 - x)^decayPower
    double lpCutoff = 0.0;     // low-pass cutoff, Hz; 0 = off
    double lpSweep = 0.0;      // low-pass cutoff movement, octaves per second
    double hpCutoff = 0.0;     // high-pass cutoff, Hz; 0 = off
    double hpSweep = 0.0;      // high-pass cutoff movement, octaves per second
    double volume = 1.0;       // level of this voice in the mix
    double start = 0.0;        // seconds from the start of the effect
    std::uint32_t seed = 1;    // noise generator seed
};

struct Effect {
    std::string name;          // file name without extension
    double peak = 0.7;         // the rendered signal's peak is scaled to this (0..1]
    std::vector<Params> voices;
};

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double noteHz(double midiNote);

// Length in seconds of a voice from the effect's start to the end of its decay.
double voiceEnd(const Params& p);

// Renders one voice at kSampleRate, unscaled; its length is voiceEnd(p) - p.start.
std::vector<double> renderVoice(const Params& p, std::uint32_t seedSalt);

// Mixes all voices and scales the result so its absolute peak equals effect.peak.
// Throws std::runtime_error if the result is silent or not finite.
std::vector<double> renderEffect(const Effect& effect);

// Mixes all voices into a loop of `seconds`: what rings past its end comes round at its
// start, so the loop repeats without a seam. Scaled like renderEffect.
std::vector<double> renderLoop(const Effect& effect, double seconds);

}  // namespace sfx

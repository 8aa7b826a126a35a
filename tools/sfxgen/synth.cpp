/*
 * Turns voice parameters into samples. renderVoice steps an oscillator one sample at a time, runs
 * it through the optional low-pass and high-pass filters and multiplies it by envelope and volume.
 * renderEffect and renderLoop add the voices at their start offsets, then pass the mix to
 * normalise, which rejects unusable signals and sets the peak. Oscillator, filter and noise state
 * is local to one renderVoice call, so equal parameters and salt give equal samples. Exponentials
 * and sines avoid the <cmath> versions, whose last bits can differ between libraries.
 */
#include "synth.h"

#include "detmath.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sfx {
namespace {

constexpr double kMinAttack = 0.001;  // avoids a click when a waveform starts off zero
constexpr double kMinFreq = 20.0;
// 19845 Hz, below half the sample rate. It also limits the phase step to 0.45 cycles, so the two
// correction zones in polyBlep cannot overlap.
constexpr double kMaxFreq = kSampleRate * 0.45;

// Small deterministic generator (xorshift32) for the noise wave.
struct Rng {
    std::uint32_t state;
    // Xorshift maps zero to zero for good, so a zero seed is replaced.
    explicit Rng(std::uint32_t seed) : state(seed ? seed : 0x6d2b79f5u) {}
    // Uniform value in [-1, 1).
    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// Polynomial band-limiting correction around a waveform step at phase 0 (PolyBLEP);
// softens the aliasing of the square and sawtooth waves.
double polyBlep(double t, double dt)
{
    // Just after the step the correction climbs from -1 to 0: with dt 0.01 and t 0.005 it is
    // -0.25. The branch below mirrors it before the step, rising from 0 to 1.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double wrap01(double x) { return x - std::floor(x); }

// Envelope level at time t (seconds since the voice started).
double envelope(const Params& p, double t)
{
    // voiceEnd applies the same minimum; if the two differed, the rendered length would no longer
    // match the envelope.
    const double attack = std::max(p.attack, kMinAttack);
    if (t < attack)
        return (1.0 + p.punch) * t / attack;  // rise straight to the punch level: no step
    t -= attack;
    // A zero sustain skips this branch, which also avoids dividing by zero.
    if (t < p.sustain)
        return 1.0 + p.punch * (1.0 - t / p.sustain);
    t -= p.sustain;
    if (p.decay <= 0.0 || t >= p.decay)
        return 0.0;
    const double rest = 1.0 - t / p.decay;
    double level = 1.0;
    // A power below 1 counts as 1. Halfway through the decay, power 2 gives 0.5 * 0.5 = 0.25.
    for (int i = 0; i < std::max(p.decayPower, 1); ++i)
        level *= rest;
    return level;
}

// One-pole filter coefficient for a cutoff in Hz.
double onePoleCoeff(double cutoff)
{
    const double hz = std::clamp(cutoff, 10.0, kMaxFreq);
    // The result lies between 0 and 1; a 1000 Hz cutoff gives about 0.133.
    return 1.0 - expDet(-2.0 * kPi * hz / kSampleRate);
}

std::uint32_t mixSeed(std::uint32_t seed, std::uint32_t salt)
{
    // Voices sharing a seed still get different noise, since each later step is reversible and
    // keeps different inputs apart. Unsigned overflow wraps by definition.
    std::uint32_t x = seed + 0x9e3779b9u * (salt + 1u);
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

}  // namespace

double noteHz(double midiNote) { return 440.0 * exp2Det((midiNote - 69.0) / 12.0); }

double voiceEnd(const Params& p)
{
    return p.start + std::max(p.attack, kMinAttack) + p.sustain + p.decay;
}

std::vector<double> renderVoice(const Params& p, std::uint32_t seedSalt)
{
    const double length = voiceEnd(p) - p.start;
    // Rounding up keeps the last partial sample: 0.151 s is 6659.1 samples, so 6660 are rendered.
    const auto count = static_cast<std::size_t>(std::ceil(length * kSampleRate));
    std::vector<double> out(count, 0.0);

    Rng rng(mixSeed(p.seed, seedSalt));
    const double dtSec = 1.0 / kSampleRate;
    double phase = 0.0;
    double octave = 0.0;  // accumulated slide, octaves
    double slide = p.slide;
    double noiseValue = rng.next();
    long noiseStep = 0;
    double lp1 = 0.0, lp2 = 0.0;
    double hpIn = 0.0, hpOut = 0.0;

    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * dtSec;

        double semis = 0.0;
        if (p.vibDepth != 0.0)
            semis += p.vibDepth * sinTurns(p.vibSpeed * t);
        if (p.arpTime > 0.0 && t >= p.arpTime)
            semis += p.arpSemis;
        const double freq =
            std::clamp(p.freq * exp2Det(octave + semis / 12.0), kMinFreq, kMaxFreq);
        const double dt = freq * dtSec;  // phase increment, cycles per sample

        double s = 0.0;
        switch (p.wave) {
        case Wave::Square: {
            // The falling edge sits at phase == duty, where the wrapped argument below becomes 0;
            // its correction is subtracted because the wave steps down there.
            const double duty = std::clamp(p.duty + p.dutySweep * t, 0.05, 0.95);
            // Subtracting the mean (2 * duty - 1) keeps narrow pulses free of DC offset.
            s = (phase < duty ? 1.0 : -1.0) + polyBlep(phase, dt) -
                polyBlep(wrap01(phase + 1.0 - duty), dt) - (2.0 * duty - 1.0);
            break;
        }
        case Wave::Saw:
            s = 2.0 * phase - 1.0 - polyBlep(phase, dt);
            break;
        case Wave::Sine:
            s = sinTurns(phase);
            break;
        case Wave::Triangle:
            s = 4.0 * std::fabs(phase - 0.5) - 1.0;
            break;
        case Wave::Noise:
            s = noiseValue;
            break;
        }

        if (p.lpCutoff > 0.0) {
            // Two equal one-pole stages in series give a steeper cut than one. The coefficient is
            // recomputed per sample because the cutoff may sweep.
            const double a = onePoleCoeff(p.lpCutoff * exp2Det(p.lpSweep * t));
            lp1 += a * (s - lp1);
            lp2 += a * (lp1 - lp2);
            s = lp2;
        }
        if (p.hpCutoff > 0.0) {
            const double a = 1.0 - onePoleCoeff(p.hpCutoff * exp2Det(p.hpSweep * t));
            // Needs the previous input, so hpIn is overwritten only afterwards. A constant input
            // fades to zero.
            hpOut = a * (hpOut + s - hpIn);
            hpIn = s;
            s = hpOut;
        }

        out[i] = s * envelope(p, t) * p.volume;

        phase += dt;
        if (p.wave == Wave::Noise) {
            // Eight new random values per cycle, so the noise pitch follows freq.
            const long step = static_cast<long>(std::floor(phase * 8.0));
            // Above 5512.5 Hz a sample advances more than an eighth of a cycle; steps are then
            // skipped and one new value is drawn per sample.
            if (step != noiseStep) {
                noiseStep = step;
                noiseValue = rng.next();
            }
            // Phase and step number wrap together: at phase 1.01 step 8 becomes 0, matching phase
            // 0.01 and avoiding an extra draw.
            if (phase >= 1.0) {
                phase -= 1.0;
                noiseStep -= 8;
            }
        } else {
            phase = wrap01(phase);
        }
        slide += p.deltaSlide * dtSec;
        octave += slide * dtSec;
    }
    return out;
}

namespace {

// Scales `mix` so that its absolute peak equals effect.peak.
std::vector<double> normalise(const Effect& effect, std::vector<double> mix);

}  // namespace

std::vector<double> renderEffect(const Effect& effect)
{
    double end = 0.0;
    for (const Params& p : effect.voices)
        end = std::max(end, voiceEnd(p));
    std::vector<double> mix(static_cast<std::size_t>(std::ceil(end * kSampleRate)), 0.0);

    // The salt is the voice's position, so reordering voices changes their noise.
    std::uint32_t salt = 0;
    for (const Params& p : effect.voices) {
        const std::vector<double> voice = renderVoice(p, salt++);
        const auto offset = static_cast<std::size_t>(std::llround(p.start * kSampleRate));
        // Offsets are rounded but lengths rounded up, so a voice can overrun by a sample: start
        // 10.6 and length 5.1 samples reach index 16, while the mix holds 16 samples.
        for (std::size_t i = 0; i < voice.size() && offset + i < mix.size(); ++i)
            mix[offset + i] += voice[i];
    }
    return normalise(effect, std::move(mix));
}

std::vector<double> renderLoop(const Effect& effect, double seconds)
{
    const auto length = static_cast<std::size_t>(std::llround(seconds * kSampleRate));
    if (length == 0)
        throw std::runtime_error(effect.name + ": a loop needs a length");
    std::vector<double> mix(length, 0.0);
    std::uint32_t salt = 0;
    for (const Params& p : effect.voices) {
        const std::vector<double> voice = renderVoice(p, salt++);
        const auto offset = static_cast<std::size_t>(std::llround(p.start * kSampleRate));
        // In a 423360-sample loop, position 423370 lands on 10. The zero-length check above
        // protects this modulo.
        for (std::size_t i = 0; i < voice.size(); ++i)
            mix[(offset + i) % length] += voice[i];
    }
    return normalise(effect, std::move(mix));
}

namespace {

std::vector<double> normalise(const Effect& effect, std::vector<double> mix)
{
    double peak = 0.0;
    for (double s : mix) {
        // Tested before std::max, which would keep the old peak when given a NaN and so hide it.
        if (!std::isfinite(s))
            throw std::runtime_error(effect.name + ": signal is not finite");
        peak = std::max(peak, std::fabs(s));
    }
    // Also catches an effect without voices, and keeps the division below away from zero.
    if (peak < 1e-9)
        throw std::runtime_error(effect.name + ": signal is silent");
    const double gain = effect.peak / peak;
    for (double& s : mix)
        s *= gain;
    return mix;
}

}  // namespace

}  // namespace sfx

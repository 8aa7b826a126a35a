/*
 * Builds sound effects as plain data: a name, a number and a list of voices, with no samples
 * computed here. The small builders (bell, lead, snare, hit) return groups of voices or a whole
 * effect, and the effect functions layer them with hand-written voices by appending to the
 * effect's list. Nothing is shared between calls, so a returned group can be altered before it is
 * appended without touching other sounds. Times are in seconds from the start of the effect, and
 * pitches are given in Hz or as MIDI note numbers passed through noteHz. Two functions are visible
 * outside: gameEffects collects the numbered effects and lobbyMusic builds the looped tune.
 */
#include "effects.h"

namespace sfx {
namespace {

using Voices = std::vector<Params>;

// The two lists must be different objects: inserting a vector's own range into itself is undefined
// behaviour.
void append(Voices& to, const Voices& from) { to.insert(to.end(), from.begin(), from.end()); }

// A struck bell or chime: a sine with a few quieter upper partials that die away sooner.
Voices bell(double hz, double start, double volume, double decay)
{
    // Designated initialisers must follow the order in which Params declares its fields, and a
    // field left out takes its default there. That holds for the voices throughout these builders.
    Voices v;
    const double ratios[] = {1.0, 2.0, 3.0, 4.2};
    // The levels add up to 1.53, so the partials together can peak at about one and a half times
    // the volume asked for.
    const double levels[] = {1.0, 0.35, 0.12, 0.06};
    // Dividing by 1 + 0.5 * i shortens the upper partials: a decay of 0.4 gives 0.4, 0.267, 0.2
    // and 0.16 s. The count of 4 has to match the lengths of both arrays.
    for (int i = 0; i < 4; ++i)
        v.push_back({.wave = Wave::Sine, .freq = hz * ratios[i], .attack = 0.002,
                     .sustain = 0.01, .decay = decay / (1.0 + 0.5 * i), .decayPower = 2,
                     .volume = volume * levels[i], .start = start});
    return v;
}

// A soft lead note: a filtered narrow square over a triangle of the same pitch.
Voices lead(double hz, double start, double volume, double sustain, double decay)
{
    // Only the square has a low-pass cutoff here; the triangle keeps the default. The two levels
    // add up to 1.1 times the volume. The note lasts 0.004 + sustain + decay, which callers use to
    // space notes so that they overlap or stay apart.
    return {
        {.wave = Wave::Square, .freq = hz, .duty = 0.25, .attack = 0.004, .sustain = sustain,
         .decay = decay, .decayPower = 2, .lpCutoff = 3500.0, .volume = 0.4 * volume,
         .start = start},
        {.wave = Wave::Triangle, .freq = hz, .attack = 0.004, .sustain = sustain,
         .decay = decay, .decayPower = 2, .volume = 0.7 * volume, .start = start},
    };
}

// A short snare-like tap used for rolls and impacts.
Voices snare(double start, double volume, std::uint32_t seed)
{
    // The seed goes to the noise voice alone, so taps with different seeds still share the same
    // 190 Hz body. A tap lasts 0.055 s, the length of its noise part.
    return {
        {.wave = Wave::Noise, .freq = 9000.0, .attack = 0.001, .sustain = 0.004, .decay = 0.05,
         .decayPower = 3, .lpCutoff = 5000.0, .hpCutoff = 400.0, .volume = volume,
         .start = start, .seed = seed},
        {.wave = Wave::Sine, .freq = 190.0, .slide = -1.5, .attack = 0.001, .sustain = 0.004,
         .decay = 0.045, .decayPower = 2, .volume = 0.35 * volume, .start = start},
    };
}

Effect buttonClick()
{
    // The noise has no sustain and is over after 0.013 s, so it marks just the onset of the
    // falling tone, which lasts 0.055 s.
    return {"00_button_click", 0.45,
            {
                {.wave = Wave::Sine, .freq = 1400.0, .slide = -3.0, .attack = 0.001,
                 .sustain = 0.004, .decay = 0.05, .decayPower = 2},
                {.wave = Wave::Noise, .freq = 6000.0, .attack = 0.001, .sustain = 0.0,
                 .decay = 0.012, .decayPower = 2, .lpCutoff = 5000.0, .hpCutoff = 1500.0,
                 .volume = 0.3, .seed = 11},
            }};
}

Effect resultOpen()
{
    // Brass-like "ta-da": G4 C5 E5, then G5 held over a soft C major chord.
    Effect e{"01_result_open", 0.75, {}};
    const double notes[] = {67, 72, 76};
    // The three short notes start at 0, 0.1 and 0.2 s and last 0.152 s, so each runs about 0.05 s
    // into the next one. The held note's start of 0.3 continues the same step and has to move
    // along if the step changes.
    for (int i = 0; i < 3; ++i) {
        const double start = 0.1 * i;
        e.voices.push_back({.wave = Wave::Saw, .freq = noteHz(notes[i]), .attack = 0.012,
                            .sustain = 0.06, .decay = 0.08, .decayPower = 2,
                            .lpCutoff = 2400.0, .volume = 0.6, .start = start});
        e.voices.push_back({.wave = Wave::Triangle, .freq = noteHz(notes[i]), .attack = 0.012,
                            .sustain = 0.06, .decay = 0.08, .volume = 0.5, .start = start});
    }
    // Lasts 0.595 s from 0.3 s, and the chord below lasts 0.6 s from the same moment, so both fade
    // out together at about 0.9 s.
    e.voices.push_back({.wave = Wave::Saw, .freq = noteHz(79), .vibDepth = 0.12,
                        .vibSpeed = 6.0, .attack = 0.015, .sustain = 0.25, .decay = 0.33,
                        .decayPower = 2, .lpCutoff = 2600.0, .lpSweep = -1.5, .volume = 0.6,
                        .start = 0.3});
    for (double n : {72.0, 76.0, 79.0})
        e.voices.push_back({.wave = Wave::Triangle, .freq = noteHz(n), .attack = 0.02,
                            .sustain = 0.22, .decay = 0.36, .decayPower = 2, .volume = 0.35,
                            .start = 0.3});
    return e;
}

Effect powerUp()
{
    // Both sweeps need the same start frequency, slide and vibrato to stay in unison, since the
    // square is there to add edge to the triangle's tone.
    Effect e{"02_power_up", 0.7,
             {
                 {.wave = Wave::Triangle, .freq = 300.0, .slide = 2.8, .vibDepth = 0.3,
                  .vibSpeed = 14.0, .attack = 0.01, .sustain = 0.3, .decay = 0.12,
                  .decayPower = 2},
                 {.wave = Wave::Square, .freq = 300.0, .slide = 2.8, .duty = 0.25,
                  .dutySweep = 0.4, .vibDepth = 0.3, .vibSpeed = 14.0, .attack = 0.01,
                  .sustain = 0.3, .decay = 0.12, .decayPower = 2, .lpCutoff = 3000.0,
                  .volume = 0.35},
             }};
    // The bells, G6 and then C7, enter at 0.3 and 0.36 s, around the end of the sweep's sustain at
    // 0.31 s, so they ring over its fade and not after a gap.
    append(e.voices, bell(noteHz(91), 0.3, 0.3, 0.2));
    append(e.voices, bell(noteHz(96), 0.36, 0.3, 0.22));
    return e;
}

// A card hit: a pitch-dropping body thump plus a filtered noise crack.
Effect hit(const char* name, double thumpHz, double thumpDecay, double noiseCutoff,
           double noiseDecay, double noiseVolume, std::uint32_t seed)
{
    // The second voice sits an octave under the thump and outlasts it by a fifth: 160 Hz with a
    // decay of 0.16 gives 80 Hz with a decay of 0.192. The thump and the noise carry the punch;
    // this lower voice adds weight without it.
    return {name, 0.85,
            {
                {.wave = Wave::Sine, .freq = thumpHz, .slide = -3.0, .attack = 0.001,
                 .sustain = 0.02, .punch = 0.5, .decay = thumpDecay, .decayPower = 2},
                {.wave = Wave::Triangle, .freq = thumpHz * 0.5, .slide = -1.5, .attack = 0.002,
                 .sustain = 0.03, .decay = thumpDecay * 1.2, .decayPower = 2, .volume = 0.4},
                {.wave = Wave::Noise, .freq = 8000.0, .attack = 0.001, .sustain = 0.008,
                 .punch = 0.6, .decay = noiseDecay, .decayPower = 3, .lpCutoff = noiseCutoff,
                 .lpSweep = -4.0, .hpCutoff = 150.0, .volume = noiseVolume, .seed = seed},
            }};
}

Effect hitBright()
{
    // Starts from the common hit and adds a square at 330 Hz, a fifth above the 220 Hz thump. Its
    // steeper slide pulls it away from the thump quickly.
    Effect e = hit("05_hit_c", 220.0, 0.11, 6000.0, 0.07, 0.8, 53);
    e.voices.push_back({.wave = Wave::Square, .freq = 330.0, .slide = -5.0, .attack = 0.001,
                        .sustain = 0.005, .decay = 0.07, .decayPower = 2, .lpCutoff = 2000.0,
                        .volume = 0.3});
    return e;
}

Effect timeWarning()
{
    // Two quick beeps, "bip-bip".
    Effect e{"06_time_warning", 0.45, {}};
    // A beep lasts 0.094 s, so the second start at 0.11 leaves a gap of 0.016 s. A longer sustain
    // or decay closes that gap and runs the two beeps together.
    for (double start : {0.0, 0.11}) {
        e.voices.push_back({.wave = Wave::Sine, .freq = 880.0, .attack = 0.004, .sustain = 0.05,
                            .decay = 0.04, .decayPower = 1, .start = start});
        e.voices.push_back({.wave = Wave::Square, .freq = 880.0, .attack = 0.004,
                            .sustain = 0.05, .decay = 0.04, .decayPower = 1,
                            .lpCutoff = 2500.0, .volume = 0.3, .start = start});
        // An octave above the beep and 0.02 s shorter, so it brightens the onset and is gone
        // before the beep ends.
        e.voices.push_back({.wave = Wave::Sine, .freq = 1760.0, .attack = 0.004,
                            .sustain = 0.04, .decay = 0.03, .decayPower = 2, .volume = 0.15,
                            .start = start});
    }
    return e;
}

Effect stageDraw()
{
    // Doorbell-like "ding-dong", E5 then C5: neither triumphant nor sad.
    Effect e{"07_stage_draw", 0.65, {}};
    // This bell rings for about 0.41 s, so it is still sounding when the second one enters at 0.22
    // s. The quieter leads make the two pitches clearer.
    append(e.voices, bell(noteHz(76), 0.0, 1.0, 0.4));
    append(e.voices, lead(noteHz(76), 0.0, 0.35, 0.08, 0.15));
    append(e.voices, bell(noteHz(72), 0.22, 1.0, 0.4));
    append(e.voices, lead(noteHz(72), 0.22, 0.35, 0.08, 0.2));
    return e;
}

Effect stageWin()
{
    // Quick rising C major arpeggio ending on a bright held chord.
    Effect e{"08_stage_win", 0.75, {}};
    const double notes[] = {72, 76, 79, 84};
    // Notes start 0.065 s apart and last 0.164 s, so they overlap. The chord's start of 0.26 is
    // the fifth step of the same spacing (4 * 0.065) and has to be changed with it.
    for (int i = 0; i < 4; ++i)
        append(e.voices, lead(noteHz(notes[i]), 0.065 * i, 1.0, 0.04, 0.12));
    for (double n : {84.0, 88.0, 91.0}) {
        Voices chord = lead(noteHz(n), 0.26, 0.6, 0.16, 0.4);
        // The lead builder has no vibrato parameter, so it is set on the returned voices. Square
        // and triangle get the same values, which keeps them in tune with each other.
        for (Params& p : chord) {
            p.vibDepth = 0.1;
            p.vibSpeed = 6.0;
        }
        append(e.voices, chord);
    }
    append(e.voices, bell(noteHz(96), 0.26, 0.3, 0.5));
    return e;
}

Effect stageLose()
{
    // Descending "wah-wah-wah-waah": G4 F#4 F4, then E4 sagging with vibrato.
    Effect e{"09_stage_lose", 0.5, {}};
    const double notes[] = {67, 66, 65};
    // A note lasts 0.164 s against a step of 0.17 s, so the notes stay just separate. The last
    // note's start of 0.51 is three of these steps.
    for (int i = 0; i < 3; ++i)
        append(e.voices, lead(noteHz(notes[i]), 0.17 * i, 1.0, 0.1, 0.06));
    Voices last = lead(noteHz(64), 0.51, 1.0, 0.28, 0.26);
    for (Params& p : last) {
        p.slide = -0.5;
        p.vibDepth = 0.35;
        p.vibSpeed = 5.0;
        // Replaces the square's 3500 Hz cutoff and also gives the triangle one, which the lead
        // builder leaves at its default, so the whole last note is duller than the three before
        // it.
        p.lpCutoff = 1400.0;
    }
    append(e.voices, last);
    return e;
}

Effect cardSelect()
{
    // The tone enters 0.03 s into the noise's slow attack and ends at 0.21 s, close to the noise's
    // end at 0.2 s, so the two are heard as one gesture.
    return {"10_card_select", 0.6,
            {
                {.wave = Wave::Noise, .freq = 7000.0, .attack = 0.06, .sustain = 0.04,
                 .decay = 0.1, .decayPower = 2, .lpCutoff = 600.0, .lpSweep = 8.0,
                 .hpCutoff = 300.0, .volume = 0.6, .seed = 101},
                {.wave = Wave::Sine, .freq = 520.0, .slide = 2.5, .attack = 0.01, .sustain = 0.05,
                 .decay = 0.12, .decayPower = 2, .volume = 0.7, .start = 0.03},
            }};
}

Effect coin()
{
    // The classic two-step coin: B5 jumping up a fourth to E6.
    return {"11_coin",
            0.5,
            {
                {.wave = Wave::Square, .freq = noteHz(83), .arpTime = 0.07, .arpSemis = 5.0,
                 .attack = 0.001, .sustain = 0.07, .decay = 0.28, .decayPower = 2,
                 .lpCutoff = 5000.0, .volume = 0.45},
                {.wave = Wave::Sine, .freq = noteHz(83), .arpTime = 0.07, .arpSemis = 5.0,
                 .attack = 0.001, .sustain = 0.07, .decay = 0.28, .decayPower = 2,
                 .volume = 0.6},
            }};
}

Effect clash()
{
    // Two inharmonic metallic partials with fast wobble, a noise crack and a low thump.
    return {"12_clash", 0.8,
            {
                {.wave = Wave::Square, .freq = 1320.0, .vibDepth = 0.3, .vibSpeed = 35.0,
                 .attack = 0.001, .sustain = 0.01, .decay = 0.3, .decayPower = 3,
                 .lpCutoff = 6000.0, .volume = 0.3},
                {.wave = Wave::Sine, .freq = 1870.0, .vibDepth = 0.3, .vibSpeed = 29.0,
                 .attack = 0.001, .sustain = 0.01, .decay = 0.34, .decayPower = 3,
                 .volume = 0.4},
                {.wave = Wave::Sine, .freq = 2790.0, .attack = 0.001, .sustain = 0.005,
                 .decay = 0.2, .decayPower = 3, .volume = 0.2},
                {.wave = Wave::Noise, .freq = 9000.0, .attack = 0.001, .sustain = 0.01,
                 .decay = 0.12, .decayPower = 3, .hpCutoff = 1500.0, .volume = 0.8,
                 .seed = 131},
                {.wave = Wave::Sine, .freq = 180.0, .slide = -2.0, .attack = 0.001,
                 .sustain = 0.01, .decay = 0.15, .decayPower = 2, .volume = 0.8},
            }};
}

Effect battleSwoosh()
{
    // Both layers reach full level at 0.12 s (0.12, and 0.02 + 0.1) and begin to fade at 0.14 s,
    // so they swell as one. Changing one attack or start means adjusting the other layer.
    return {"13_battle_swoosh", 0.55,
            {
                {.wave = Wave::Noise, .freq = 9000.0, .attack = 0.12, .sustain = 0.02,
                 .decay = 0.16, .decayPower = 2, .lpCutoff = 500.0, .lpSweep = 6.0,
                 .hpCutoff = 250.0, .hpSweep = 3.0, .seed = 137},
                {.wave = Wave::Noise, .freq = 9000.0, .attack = 0.1, .sustain = 0.02,
                 .decay = 0.14, .decayPower = 2, .lpCutoff = 900.0, .lpSweep = 5.0,
                 .hpCutoff = 600.0, .hpSweep = 3.0, .volume = 0.5, .start = 0.02, .seed = 139},
            }};
}

Effect cardTap()
{
    // As with the button click, the noise (0.021 s) colours just the onset; the falling triangle
    // goes on to 0.054 s.
    return {"14_card_tap", 0.45,
            {
                {.wave = Wave::Triangle, .freq = 700.0, .slide = -2.0, .attack = 0.001,
                 .sustain = 0.003, .decay = 0.05, .decayPower = 2},
                {.wave = Wave::Noise, .freq = 8000.0, .attack = 0.001, .sustain = 0.0,
                 .decay = 0.02, .decayPower = 2, .lpCutoff = 4000.0, .hpCutoff = 1000.0,
                 .volume = 0.5, .seed = 149},
            }};
}

Effect coinDrop()
{
    // A coin bouncing to rest: ever closer, quieter pings.
    Effect e{"15_coin_drop", 0.6, {}};
    // The gaps shrink from 0.1 to 0.07, 0.045, 0.03 and 0.02 s. Both arrays must hold as many
    // entries as the loop below has steps.
    const double starts[] = {0.0, 0.1, 0.17, 0.215, 0.245, 0.265};
    const double levels[] = {1.0, 0.8, 0.6, 0.45, 0.35, 0.25};
    for (int i = 0; i < 6; ++i) {
        // Runs from 0.14 down to 0.065 s over the six bounces. More bounces need a smaller step,
        // because the value reaches zero between the tenth and the eleventh.
        const double decay = 0.14 - 0.015 * i;
        e.voices.push_back({.wave = Wave::Sine, .freq = 2637.0, .attack = 0.001,
                            .sustain = 0.004, .decay = decay, .decayPower = 2,
                            .volume = levels[i], .start = starts[i]});
        e.voices.push_back({.wave = Wave::Sine, .freq = 3951.0, .attack = 0.001,
                            .sustain = 0.003, .decay = decay * 0.7, .decayPower = 2,
                            .volume = 0.4 * levels[i], .start = starts[i]});
        // A very short tick for the impact, with its own seed per bounce (151 to 156).
        e.voices.push_back({.wave = Wave::Noise, .freq = 9000.0, .attack = 0.001,
                            .sustain = 0.0, .decay = 0.012, .decayPower = 2,
                            .hpCutoff = 3000.0, .volume = 0.25 * levels[i], .start = starts[i],
                            .seed = 151u + static_cast<std::uint32_t>(i)});
    }
    return e;
}

Effect mergeShimmer()
{
    // Staggered high chimes (C E G B D) over a rising, warbling sweep and a breath of noise.
    Effect e{"16_merge_shimmer", 0.65, {}};
    const double notes[] = {84, 88, 91, 95, 98};
    // The chimes start 0.06 s apart and last 0.48 s, so all five sound together from 0.24 s. The
    // last ends at 0.72 s, just inside the noise, which fades out at 0.75 s.
    for (int i = 0; i < 5; ++i)
        e.voices.push_back({.wave = Wave::Sine, .freq = noteHz(notes[i]), .vibDepth = 0.25,
                            .vibSpeed = 7.0, .attack = 0.03, .sustain = 0.05, .decay = 0.4,
                            .decayPower = 2, .volume = 0.5, .start = 0.06 * i});
    e.voices.push_back({.wave = Wave::Triangle, .freq = 400.0, .slide = 2.5, .vibDepth = 0.4,
                        .vibSpeed = 9.0, .attack = 0.15, .sustain = 0.2, .decay = 0.3,
                        .decayPower = 2, .volume = 0.4});
    e.voices.push_back({.wave = Wave::Noise, .freq = 9000.0, .attack = 0.2, .sustain = 0.1,
                        .decay = 0.45, .decayPower = 2, .lpCutoff = 9000.0,
                        .hpCutoff = 4000.0, .volume = 0.15, .seed = 163});
    return e;
}

Effect resultStinger()
{
    // A crescendo snare roll into one accented hit.
    Effect e{"17_result_stinger", 0.8, {}};
    const int taps = 13;
    // The volume climbs evenly from 0.25 to 0.7: tap 6 gets 0.25 + 0.45 * 6 / 12 = 0.475. The
    // product with 0.45 comes first and is a double, so nothing is lost to integer division. The
    // count must stay above 1, or the divisor is zero.
    for (int i = 0; i < taps; ++i)
        append(e.voices, snare(0.035 * i, 0.25 + 0.45 * i / (taps - 1),
                               171u + static_cast<std::uint32_t>(i)));
    // The last tap starts at 0.42 s and ends at 0.475 s, which leaves a short silence before the
    // hit. More than 15 taps at this spacing would run past it.
    const double hitAt = 0.5;
    append(e.voices, snare(hitAt, 1.0, 197));
    e.voices.push_back({.wave = Wave::Sine, .freq = 120.0, .slide = -1.0, .attack = 0.001,
                        .sustain = 0.02, .punch = 0.4, .decay = 0.33, .decayPower = 2,
                        .volume = 0.9, .start = hitAt});
    e.voices.push_back({.wave = Wave::Noise, .freq = 9000.0, .attack = 0.002, .sustain = 0.02,
                        .decay = 0.32, .decayPower = 2, .hpCutoff = 3000.0, .volume = 0.3,
                        .start = hitAt, .seed = 199});
    return e;
}

Effect prepEndGong()
{
    // Low gong: inharmonic partials over G2, upper ones fading first, a soft mallet strike.
    Effect e{"18_prep_end_gong", 0.75, {}};
    const double base = noteHz(43);
    const double ratios[] = {1.0, 2.02, 2.76, 4.1, 5.43};
    const double levels[] = {1.0, 0.5, 0.35, 0.2, 0.12};
    // With G2 at about 98 Hz the partials lie near 98, 198, 270, 402 and 532 Hz, and their decays
    // fall from 1.05 to 0.44 s. The vibrato speed rises from 3 to 7, so the partials drift against
    // each other.
    for (int i = 0; i < 5; ++i)
        e.voices.push_back({.wave = Wave::Sine, .freq = base * ratios[i], .vibDepth = 0.08,
                            .vibSpeed = 3.0 + i, .attack = 0.006, .sustain = 0.02,
                            .decay = 1.05 / (1.0 + 0.35 * i), .decayPower = 2,
                            .volume = levels[i]});
    e.voices.push_back({.wave = Wave::Noise, .freq = 6000.0, .attack = 0.002, .sustain = 0.005,
                        .decay = 0.06, .decayPower = 2, .lpCutoff = 1200.0, .volume = 0.3,
                        .seed = 181});
    return e;
}

Effect turnStart()
{
    // Bright two-note chime, C6 then G6.
    Effect e{"19_turn_start", 0.7, {}};
    append(e.voices, bell(noteHz(84), 0.0, 1.0, 0.4));
    append(e.voices, bell(noteHz(91), 0.11, 1.0, 0.45));
    // Only the second note is doubled with a lead, which puts the weight on the G6 the chime ends
    // on.
    append(e.voices, lead(noteHz(91), 0.11, 0.25, 0.04, 0.2));
    return e;
}

}  // namespace

Effect lobbyMusic()
{
    // Starts, and the sustains and decays of the bass and chords, follow the beat, so they scale
    // with kLobbyLoopSeconds. The attacks and the bells' 0.9 s decay are fixed and do not.
    constexpr double kBeat = kLobbyLoopSeconds / 16.0;  // four bars of four beats
    // Each bar's chord, lowest note first (MIDI numbers).
    constexpr double kChords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    // The arpeggio's eighth notes as chord tones; 3 is the root an octave up.
    constexpr int kPattern[8] = {0, 1, 2, 3, 2, 1, 0, 1};
    Voices v;
    // Bar by bar the chords are C major, A minor, F major and G major. The bass plays the root two
    // octaves down, and 3.2 + 0.8 beats fill the bar, with the attack carrying it 0.02 s into the
    // next.
    for (int bar = 0; bar < 4; ++bar) {
        const double at = bar * 4 * kBeat;
        const double* chord = kChords[bar];
        v.push_back({.wave = Wave::Triangle, .freq = noteHz(chord[0] - 24), .attack = 0.02, .sustain = 3.2 * kBeat,
                     .decay = 0.8 * kBeat, .decayPower = 2, .volume = 0.55, .start = at});
        for (int k = 0; k < 3; ++k)
            v.push_back({.wave = Wave::Sine, .freq = noteHz(chord[k]), .vibDepth = 0.08, .vibSpeed = 4.5, .attack = 0.4,
                         .sustain = 2.6 * kBeat, .decay = 1.2 * kBeat, .decayPower = 2, .volume = 0.09, .start = at});
        for (int e = 0; e < 8; ++e) {
            const int tone = kPattern[e];
            // Tone 3 must be handled apart, as a chord has just three entries and index 3 would
            // read past them. With the octave added below, the first bar plays 72, 76, 79, 84, 79,
            // 76, 72, 76.
            const double midi = tone == 3 ? chord[0] + 12 : chord[tone];
            // Eight steps of half a beat fill the bar, and the even steps are louder to mark the
            // beat.
            append(v, bell(noteHz(midi + 12), at + e * kBeat / 2, e % 2 == 0 ? 0.22 : 0.15, 0.9));
        }
    }
    return {"lobby_music", 0.45, v};
}

// The list is built anew on each call, in the order of the number prefixes 00 to 19, so a new
// effect should keep position and prefix in step. The lobby tune has no number and is not part of
// it.
std::vector<Effect> gameEffects()
{
    return {
        buttonClick(),
        resultOpen(),
        powerUp(),
        hit("03_hit_a", 160.0, 0.16, 3500.0, 0.09, 0.7, 31),
        hit("04_hit_b", 110.0, 0.22, 1800.0, 0.14, 0.6, 41),
        hitBright(),
        timeWarning(),
        stageDraw(),
        stageWin(),
        stageLose(),
        cardSelect(),
        coin(),
        clash(),
        battleSwoosh(),
        cardTap(),
        coinDrop(),
        mergeShimmer(),
        resultStinger(),
        prepEndGong(),
        turnStart(),
    };
}

}  // namespace sfx

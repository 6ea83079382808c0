#include "tools/datagen/Sound.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

namespace datagen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

using Signal = std::vector<double>;

Signal Silence(double seconds)
{
    return Signal(static_cast<size_t>(seconds * kSampleRate), 0.0);
}

// A struck note: a few harmonics with their own decays, like a small bell
// or a plucked string.
void AddNote(Signal& out, double start, double freq, double length, double gain,
             const std::vector<double>& harmonics = {1.0, 0.45, 0.2}, double decay = 6.0)
{
    const size_t first = static_cast<size_t>(start * kSampleRate);
    const size_t count = static_cast<size_t>(length * kSampleRate);
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double attack = std::min(1.0, t / 0.004);
        double v = 0;
        int k = 1;
        for (double h : harmonics) {
            v += h * std::sin(kTwoPi * freq * k * t) * std::exp(-decay * k * 0.7 * t);
            ++k;
        }
        // A short fade at the very end so no note stops with a click.
        const double tail = std::min(1.0, (length - t) / 0.01);
        out[first + i] += gain * attack * tail * v;
    }
}

// Noise through a one-pole low-pass, shaped by an envelope function.
template <class Envelope>
void AddNoise(Signal& out, double start, double length, double gain, double smoothing, Envelope env)
{
    uint32_t state = 0x12345678u;
    double low = 0;
    const size_t first = static_cast<size_t>(start * kSampleRate);
    const size_t count = static_cast<size_t>(length * kSampleRate);
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const double white = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
        const double t = static_cast<double>(i) / kSampleRate;
        const double a = smoothing * (0.6 + 0.4 * env(t / length));
        low += (white - low) * a;
        out[first + i] += gain * env(t / length) * low;
    }
}

std::vector<int16_t> ToPcm(const Signal& signal, double peak = 0.8)
{
    double most = 1e-9;
    for (double v : signal)
        most = std::max(most, std::abs(v));
    const double scale = peak * 32767.0 / most;
    std::vector<int16_t> out(signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(signal[i] * scale, -32767.0, 32767.0)));
    return out;
}

// How loud a short effect sounds: the root mean square of its loudest 400 ms
// (of the whole sound when it is shorter), in dB below full scale.
double LoudestWindowDb(const Signal& signal)
{
    const size_t window = std::min(signal.size(), static_cast<size_t>(0.4 * kSampleRate));
    if (window == 0)
        return -200.0;
    double sum = 0, most = 0;
    for (size_t i = 0; i < signal.size(); ++i) {
        sum += signal[i] * signal[i];
        if (i >= window)
            sum -= signal[i - window] * signal[i - window];
        if (i + 1 >= window)
            most = std::max(most, sum);
    }
    return 10.0 * std::log10(std::max(most / static_cast<double>(window), 1e-20));
}

// The effects' common loudness (LoudestWindowDb), and the ceiling no peak of
// theirs passes: the game mixes several at once, over the music.
constexpr double kEffectLoudnessDb = -18.0;
constexpr double kEffectPeakCeilingDb = -1.5;

// An effect brought to the family's loudness plus its trim, lowered further
// when its peak would pass the ceiling.
std::vector<int16_t> EvenPcm(const Signal& signal, double trimDb)
{
    double peak = 1e-9;
    for (double v : signal)
        peak = std::max(peak, std::abs(v));
    const double wanted = std::pow(10.0, (kEffectLoudnessDb + trimDb - LoudestWindowDb(signal)) / 20.0);
    const double ceiling = std::pow(10.0, kEffectPeakCeilingDb / 20.0) / peak;
    return ToPcm(signal, std::min(wanted, ceiling) * peak);
}

// A layer that sounds all the time (a drone) for a loop of `length` samples:
// drawn on for `fade` samples past the end, and that overrun crossfaded into
// the start, so the layer's last sample runs on into its first. (Notes need
// no crossfade: their tails wrap round to the start.)
Signal LoopedLayer(size_t length, size_t fade, const std::function<double(double t)>& at)
{
    Signal out(length);
    for (size_t i = 0; i < length; ++i)
        out[i] = at(static_cast<double>(i) / kSampleRate);
    fade = std::min(fade, length);
    for (size_t i = 0; i < fade; ++i) {
        const double w = static_cast<double>(i) / static_cast<double>(fade);
        out[i] = out[i] * w + at(static_cast<double>(length + i) / kSampleRate) * (1 - w);
    }
    return out;
}

// The crossfade of the drones: long enough that no beat between the two ends
// is heard.
constexpr double kLoopFadeSeconds = 2.0;

// A stereo loop, interleaved, turned round to start where both channels are
// nearest silence and calmest within a few milliseconds of its written start.
// The Ogg coder treats a stream as coming out of silence: a start far from
// zero decodes with an error that would make a step where the loop comes round.
Signal StereoLoop(const Signal& left, const Signal& right)
{
    const long frames = static_cast<long>(left.size());
    const long reach = std::min<long>(frames / 2, static_cast<long>(0.03 * kSampleRate));
    long start = 0;
    double quietest = 1e30;
    for (long i = -reach; i <= reach; ++i) {
        const size_t at = static_cast<size_t>((i + frames) % frames);
        const size_t next = (at + 1) % left.size();
        const double level = std::abs(left[at]) + std::abs(right[at]) + std::abs(left[next] - left[at]) +
                             std::abs(right[next] - right[at]);
        if (level < quietest) {
            quietest = level;
            start = i;
        }
    }
    Signal both(left.size() * 2);
    for (long i = 0; i < frames; ++i) {
        const size_t from = static_cast<size_t>((i + start + frames) % frames);
        both[2 * i] = left[from];
        both[2 * i + 1] = right[from];
    }
    return both;
}

// Major pentatonic scale degrees above a root to frequencies.
double ScaleNote(double root, int degree)
{
    static const int kSteps[5] = {0, 2, 4, 7, 9};
    const int octave = degree >= 0 ? degree / 5 : (degree - 4) / 5;
    const int step = kSteps[degree - octave * 5];
    return root * std::pow(2.0, octave + step / 12.0);
}

// D major pentatonic.
double Pentatonic(int degree)
{
    return ScaleNote(293.66, degree);
}

constexpr int kRest = -99;

// A calm board track: a melody of struck notes on a pentatonic scale, a
// soft arpeggio under it, a bass note a bar and a breathing drone, in
// stereo. Note tails wrap round to the start and the drone is crossfaded
// into it, so the track loops without a seam.
struct TrackSpec {
    std::vector<int> melody; // scale degrees, kRest for silence
    double step;             // seconds a melody step
    double root;             // the scale's root in Hz
    std::vector<int> bass;   // a degree a bar (8 steps), taken in turn
    std::vector<double> harmonics;
    double decay;
};

std::vector<int16_t> Track(const TrackSpec& spec)
{
    const int count = static_cast<int>(spec.melody.size());
    const double seconds = count * spec.step;
    Signal left = Silence(seconds), right = Silence(seconds);
    auto mix = [&](const Signal& note, double at, double pan, double gain) {
        const size_t first = static_cast<size_t>(at * kSampleRate);
        for (size_t k = 0; k < note.size(); ++k) {
            const size_t j = (first + k) % left.size();
            left[j] += note[k] * (1 - pan) * gain;
            right[j] += note[k] * pan * gain;
        }
    };
    for (int i = 0; i < count; ++i) {
        if (spec.melody[i] == kRest)
            continue;
        Signal note = Silence(1.8);
        AddNote(note, 0, ScaleNote(spec.root, spec.melody[i] + 5), 1.7, 0.3, spec.harmonics, spec.decay);
        mix(note, i * spec.step, 0.5 + 0.2 * std::sin(i * 0.9), 1.0);
    }
    // The arpeggio: root, third and fifth of each bar's chord, quietly, on
    // every other step.
    const int bars = count / 8;
    for (int b = 0; b < bars; ++b) {
        const int chord = spec.bass[b % spec.bass.size()];
        for (int k = 0; k < 4; ++k) {
            static const int kShape[4] = {0, 2, 4, 2};
            Signal note = Silence(1.2);
            AddNote(note, 0, ScaleNote(spec.root, chord + kShape[k]), 1.1, 0.18, {1.0, 0.2}, 4.0);
            mix(note, (b * 8 + k * 2 + 1) * spec.step, k % 2 ? 0.3 : 0.7, 1.0);
        }
        Signal bass = Silence(spec.step * 8);
        AddNote(bass, 0, ScaleNote(spec.root, chord) / 2, spec.step * 8, 0.33, {1.0, 0.3}, 1.0);
        mix(bass, b * 8 * spec.step, 0.5, 1.0);
    }
    const Signal drone = LoopedLayer(left.size(), static_cast<size_t>(kLoopFadeSeconds * kSampleRate), [&](double t) {
        const double breathe = 0.5 + 0.5 * std::sin(kTwoPi * t / seconds * 3);
        return 0.045 * (0.6 + 0.4 * breathe) * (std::sin(kTwoPi * spec.root / 2 * t) + 0.4 * std::sin(kTwoPi * spec.root * 0.75 * t));
    });
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] += drone[i];
        right[i] += drone[i];
    }
    return ToPcm(StereoLoop(left, right), 0.7);
}

// The menu tune: a slow melody over a soft drone and a low pulse, in stereo,
// arranged so that its end leads back to its start.
std::vector<int16_t> MenuTune(double& seconds)
{
    const double beat = 0.5; // 120 beats a minute, notes on beats and halves
    // Degrees, -99 for a rest; two phrases of 16 beats, then the answer.
    const int melody[] = {4, -99, 5, 7, 6, 5, 4, -99, 2, 4, 5, -99, 4, 2, 1, -99,
                          2, -99, 4, 5, 7, -99, 6, 5, 4, 5, 4, 2, 1, -99, 0, -99,
                          4, -99, 5, 7, 9, 7, 6, 5, 4, -99, 2, 4, 5, 4, 2, -99,
                          1, 2, 4, -99, 2, 1, 0, -99, -1, 0, 1, 2, 0, -99, -99, -99};
    const int count = static_cast<int>(sizeof(melody) / sizeof(melody[0]));
    seconds = count * beat * 0.75; // notes on dotted-eighth steps: a lilting pace
    const double step = seconds / count;
    Signal left = Silence(seconds), right = Silence(seconds);
    for (int i = 0; i < count; ++i) {
        if (melody[i] == -99)
            continue;
        const double f = Pentatonic(melody[i] + 5);
        const double pan = 0.5 + 0.25 * std::sin(i * 0.7);
        Signal note = Silence(1.6);
        AddNote(note, 0, f, 1.5, 0.30, {1.0, 0.35, 0.12, 0.05}, 3.2);
        const size_t at = static_cast<size_t>(i * step * kSampleRate);
        for (size_t k = 0; k < note.size(); ++k) {
            const size_t j = (at + k) % left.size(); // the tail wraps round to the start
            left[j] += note[k] * (1 - pan);
            right[j] += note[k] * pan;
        }
    }
    // Bass pulse every bar on the root or fifth, and a drone that breathes.
    const double bar = step * 8;
    for (int b = 0; b * bar < seconds - 0.01; ++b) {
        const double f = Pentatonic(b % 4 == 3 ? -2 : -5) / 2;
        Signal note = Silence(bar);
        AddNote(note, 0, f, bar, 0.35, {1.0, 0.25}, 1.2);
        const size_t at = static_cast<size_t>(b * bar * kSampleRate);
        for (size_t k = 0; k < note.size() && at + k < left.size(); ++k) {
            left[at + k] += note[k];
            right[at + k] += note[k];
        }
    }
    const Signal drone = LoopedLayer(left.size(), static_cast<size_t>(kLoopFadeSeconds * kSampleRate), [&](double t) {
        const double breathe = 0.5 + 0.5 * std::sin(kTwoPi * t / seconds * 2);
        return 0.06 * (0.6 + 0.4 * breathe) * (std::sin(kTwoPi * 146.83 * t) + 0.5 * std::sin(kTwoPi * 220.0 * t + 0.3));
    });
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] += drone[i];
        right[i] += drone[i] * 0.95;
    }
    return ToPcm(StereoLoop(left, right), 0.7);
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, std::string_view tag)
{
    for (char ch : tag)
        out.push_back(static_cast<uint8_t>(ch));
}

} // namespace

std::vector<uint8_t> WavFile(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples)
{
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    PutLe(out, 36 + dataSize, 4);
    PutTag(out, "WAVEfmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);
    PutLe(out, rate * channels * 2, 4);
    PutLe(out, channels * 2u, 2);
    PutLe(out, 16, 2);
    PutTag(out, "data");
    PutLe(out, dataSize, 4);
    for (int16_t s : samples)
        PutLe(out, static_cast<uint16_t>(s), 2);
    return out;
}

std::vector<SoundSpec> AllSounds()
{
    std::vector<SoundSpec> sounds;
    // Every effect at the family's loudness, raised or lowered by its own
    // trim in dB (a sound heard often sits a little below the others).
    auto mono = [&](const char* path, const Signal& signal, double trimDb) {
        sounds.push_back(SoundSpec{path, 1, EvenPcm(signal, trimDb), false});
    };
    {   // A press: a dry wooden knock, tuned to the key.
        Signal s = Silence(0.09);
        AddNote(s, 0, Pentatonic(10), 0.09, 0.6, {1.0, 0.3}, 60);
        AddNoise(s, 0, 0.03, 0.5, 0.5, [](double t) { return std::exp(-8 * t); });
        mono("sounds/MouseDown.wav", s, -1);
    }
    {   // Pointer over a button: a soft, high tick of a small bell.
        Signal s = Silence(0.12);
        AddNote(s, 0, Pentatonic(15), 0.12, 0.3, {1.0, 0.2}, 35);
        mono("sounds/MouseEnter.wav", s, -4);
    }
    {   // Page turn: two rising plucks.
        Signal s = Silence(0.3);
        AddNote(s, 0, Pentatonic(7), 0.2, 0.5, {1.0, 0.4, 0.15}, 18);
        AddNote(s, 0.08, Pentatonic(9), 0.22, 0.5, {1.0, 0.4, 0.15}, 16);
        mono("sounds/PrevNext.wav", s, -1);
    }
    {   // A window flying in: a breath of air that rises and falls.
        Signal s = Silence(0.45);
        AddNoise(s, 0, 0.45, 1.0, 0.08, [](double t) { return std::sin(3.14159 * t) * std::sin(3.14159 * t); });
        mono("sounds/flywindow.wav", s, -3);
    }
    {   // Tiles changing: a quick shimmering arpeggio.
        Signal s = Silence(0.7);
        for (int i = 0; i < 5; ++i)
            AddNote(s, i * 0.06, Pentatonic(10 + i), 0.6 - i * 0.06, 0.35, {1.0, 0.3, 0.1}, 7);
        mono("sounds/mutator.wav", s, 0);
    }
    {   // A hidden item found: two bright bell notes a fifth apart.
        Signal s = Silence(0.5);
        AddNote(s, 0, Pentatonic(10), 0.35, 0.45, {1.0, 0.35, 0.1}, 9);
        AddNote(s, 0.07, Pentatonic(13), 0.4, 0.45, {1.0, 0.35, 0.1}, 8);
        mono("sounds/ispyright.wav", s, 0);
    }
    {   // The clock running low: a wooden tick.
        Signal s = Silence(0.14);
        AddNote(s, 0, Pentatonic(13), 0.06, 0.5, {1.0, 0.5}, 70);
        AddNote(s, 0.004, Pentatonic(8), 0.1, 0.4, {1.0}, 40);
        mono("sounds/timer.wav", s, -2);
    }
    // The picture puzzles.
    {   // A piece picked up: one soft pluck.
        Signal s = Silence(0.18);
        AddNote(s, 0, Pentatonic(9), 0.18, 0.45, {1.0, 0.35, 0.1}, 22);
        mono("sounds/puzzleselect.wav", s, 0);
    }
    {   // Pieces sliding: a short brushed glide with a low pluck under it.
        Signal s = Silence(0.3);
        AddNoise(s, 0, 0.25, 0.6, 0.12, [](double t) { return std::sin(3.14159 * t); });
        AddNote(s, 0.02, Pentatonic(4), 0.25, 0.35, {1.0, 0.3}, 14);
        mono("sounds/puzzlemove.wav", s, 0);
    }
    {   // A move that is not allowed: two low, falling knocks.
        Signal s = Silence(0.3);
        AddNote(s, 0, Pentatonic(2), 0.12, 0.5, {1.0, 0.5}, 40);
        AddNote(s, 0.12, Pentatonic(0), 0.16, 0.5, {1.0, 0.5}, 35);
        mono("sounds/puzzlewrong.wav", s, -1);
    }
    {   // The picture whole: a rising run ending on a bright chord.
        Signal s = Silence(1.4);
        for (int i = 0; i < 5; ++i)
            AddNote(s, i * 0.09, Pentatonic(5 + i), 0.5, 0.35, {1.0, 0.3, 0.1}, 6);
        for (int n : {10, 12, 14})
            AddNote(s, 0.5, Pentatonic(n), 0.9, 0.3, {1.0, 0.4, 0.15}, 3);
        mono("sounds/puzzlecomplete.wav", s, 1);
    }
    // The great tree's game.
    {   // Pollen picked up: a light, high pluck.
        Signal s = Silence(0.25);
        AddNote(s, 0, Pentatonic(14), 0.22, 0.45, {1.0, 0.35, 0.1}, 22);
        mono("sounds/getpollen.wav", s, 0);
    }
    {   // An insect knocks the pollen off: a buzzy thud and falling notes.
        Signal s = Silence(0.45);
        AddNoise(s, 0, 0.12, 0.6, 0.3, [](double t) { return std::exp(-12 * t); });
        AddNote(s, 0.02, Pentatonic(6), 0.18, 0.4, {1.0, 0.6, 0.3}, 14);
        AddNote(s, 0.14, Pentatonic(3), 0.28, 0.4, {1.0, 0.6, 0.3}, 10);
        mono("sounds/insecttouch.wav", s, 0);
    }
    {   // Pollen poured into a jar: a soft rising trickle of notes.
        Signal s = Silence(0.9);
        for (int i = 0; i < 4; ++i)
            AddNote(s, i * 0.09, Pentatonic(8 + 2 * i), 0.5, 0.35, {1.0, 0.3, 0.1}, 8);
        AddNoise(s, 0, 0.6, 0.25, 0.08, [](double t) { return std::sin(3.14159 * t); });
        mono("sounds/greattreeinplace.wav", s, 0);
    }
    {   // A garment appearing on the clothes screen: a rising pentatonic chime.
        Signal s = Silence(0.9);
        for (int i = 0; i < 4; ++i)
            AddNote(s, i * 0.09, Pentatonic(12 + i), 0.7 - i * 0.08, 0.4, {1.0, 0.35, 0.1}, 6);
        mono("sounds/addclothes.wav", s, 0);
    }
    // The jewel placing game: a stone taken up, a stone set in its socket,
    // and the amulet whole.
    {   // Taken up: one small, bright pluck.
        Signal s = Silence(0.16);
        AddNote(s, 0, Pentatonic(12), 0.16, 0.4, {1.0, 0.25}, 28);
        mono("sounds/jewelselect.wav", s, -1);
    }
    {   // Set in its socket: a two-note rising chime.
        Signal s = Silence(0.5);
        AddNote(s, 0, Pentatonic(9), 0.3, 0.45, {1.0, 0.35, 0.1}, 12);
        AddNote(s, 0.09, Pentatonic(11), 0.4, 0.5, {1.0, 0.35, 0.1}, 10);
        mono("sounds/jewelright.wav", s, 0);
    }
    {   // The amulet whole: a slow pentatonic run up and a held bell.
        Signal s = Silence(1.6);
        for (int i = 0; i < 6; ++i)
            AddNote(s, i * 0.09, Pentatonic(7 + i), 0.7, 0.35, {1.0, 0.4, 0.15}, 6);
        AddNote(s, 0.55, Pentatonic(14), 1.05, 0.45, {1.0, 0.5, 0.2, 0.1}, 3.5);
        mono("sounds/jewelcomplete.wav", s, 1);
    }
    // The board's tiles on the move.
    {   // A tile settling on the board (each tile as a board appears, and
        // as an effect on a tile ends): a soft, short wooden tap with a
        // touch of bell; it comes often, so it stays quiet.
        Signal s = Silence(0.16);
        AddNote(s, 0, Pentatonic(11), 0.16, 0.35, {1.0, 0.25}, 26);
        AddNote(s, 0, Pentatonic(8), 0.05, 0.25, {1.0, 0.4}, 80);
        mono("sounds/collappear.wav", s, -6);
    }
    {   // The swap tile (or the remover) taken up: a light two-note lift.
        Signal s = Silence(0.35);
        AddNote(s, 0, Pentatonic(7), 0.2, 0.45, {1.0, 0.35, 0.1}, 16);
        AddNote(s, 0.07, Pentatonic(11), 0.28, 0.45, {1.0, 0.35, 0.1}, 12);
        mono("sounds/swap.wav", s, 0);
    }
    {   // Two tiles taking off to change places: an airy sweep with a
        // shimmer rising through it.
        Signal s = Silence(0.6);
        AddNoise(s, 0, 0.5, 0.7, 0.1, [](double t) { return std::sin(3.14159 * t) * (0.4 + 0.6 * t); });
        for (int i = 0; i < 3; ++i)
            AddNote(s, 0.08 + i * 0.09, Pentatonic(9 + 2 * i), 0.3, 0.25, {1.0, 0.3}, 10);
        mono("sounds/swapbonus.wav", s, 0);
    }
    {   // The two tiles landing in their new places: two soft plucks that
        // settle downwards.
        Signal s = Silence(0.4);
        AddNote(s, 0, Pentatonic(9), 0.22, 0.45, {1.0, 0.35, 0.1}, 14);
        AddNote(s, 0.09, Pentatonic(7), 0.3, 0.45, {1.0, 0.35, 0.1}, 11);
        mono("sounds/SwapDone.wav", s, 0);
    }
    // The board.
    {   // A tile taken up: a light wooden tap with a pitched ring.
        Signal s = Silence(0.14);
        AddNote(s, 0, Pentatonic(8), 0.14, 0.45, {1.0, 0.3, 0.1}, 28);
        AddNote(s, 0, Pentatonic(13), 0.04, 0.2, {1.0}, 90);
        AddNoise(s, 0, 0.015, 0.25, 0.6, [](double t) { return 1 - t; });
        mono("sounds/SelectColl.wav", s, -2);
    }
    {   // A pair leaving the board: two bright bell notes rising to the
        // octave, a soft shimmer over them.
        Signal s = Silence(0.55);
        AddNote(s, 0, Pentatonic(10), 0.35, 0.4, {1.0, 0.35, 0.1}, 11);
        AddNote(s, 0.06, Pentatonic(13), 0.45, 0.4, {1.0, 0.35, 0.1}, 9);
        AddNote(s, 0.06, Pentatonic(15), 0.3, 0.12, {1.0}, 14);
        mono("sounds/RemoveColl.wav", s, 0);
    }
    {   // A blocked tile clicked: one low, muffled thud, the key's root under
        // its fifth below.
        Signal s = Silence(0.2);
        AddNote(s, 0, Pentatonic(0), 0.18, 0.5, {1.0, 0.5, 0.15}, 38);
        AddNote(s, 0, Pentatonic(-2), 0.2, 0.45, {1.0, 0.3}, 30);
        AddNoise(s, 0, 0.05, 0.35, 0.15, [](double t) { return std::min(1.0, t * 10) * std::exp(-5 * t); });
        mono("sounds/invalid.wav", s, -1);
    }
    {   // The hint (shown, or ready again): three twinkling high notes.
        Signal s = Silence(0.6);
        for (int i = 0; i < 3; ++i)
            AddNote(s, i * 0.07, Pentatonic(12 + i), 0.45 - i * 0.05, 0.3, {1.0, 0.25}, 9);
        mono("sounds/Hint.wav", s, -1);
    }
    {   // A pair taken back: a soft swell of air and two plucks falling.
        Signal s = Silence(0.4);
        AddNoise(s, 0, 0.2, 0.45, 0.1, [](double t) { return std::sin(3.14159 * t) * t; });
        AddNote(s, 0.12, Pentatonic(9), 0.2, 0.4, {1.0, 0.35, 0.1}, 16);
        AddNote(s, 0.2, Pentatonic(6), 0.2, 0.4, {1.0, 0.35, 0.1}, 14);
        mono("sounds/undo.wav", s, -1);
    }
    {   // The tiles dealt anew: a soft clatter of wooden taps across the
        // scale, under a brushed sweep.
        Signal s = Silence(0.6);
        static const int kTaps[] = {10, 8, 11, 9, 12, 10, 13, 11, 9};
        for (int i = 0; i < 9; ++i)
            AddNote(s, 0.02 + i * 0.05 + (i % 3) * 0.008, Pentatonic(kTaps[i]), 0.07, 0.35, {1.0, 0.3}, 70);
        AddNoise(s, 0, 0.55, 0.4, 0.07, [](double t) { return std::sin(3.14159 * t); });
        mono("sounds/Shuffle.wav", s, -1);
    }
    {   // No pair left: three slow notes falling to the root.
        Signal s = Silence(1.0);
        AddNote(s, 0, Pentatonic(8), 0.45, 0.4, {1.0, 0.35, 0.1}, 6);
        AddNote(s, 0.2, Pentatonic(7), 0.45, 0.4, {1.0, 0.35, 0.1}, 6);
        AddNote(s, 0.4, Pentatonic(5), 0.6, 0.45, {1.0, 0.35, 0.1}, 4.5);
        mono("sounds/nomoremoves.wav", s, -1);
    }
    {   // The clock's last half minute: a soft tick and tock, high and
        // wooden.
        Signal s = Silence(0.3);
        AddNote(s, 0, Pentatonic(13), 0.07, 0.5, {1.0, 0.4}, 60);
        AddNote(s, 0.14, Pentatonic(11), 0.09, 0.5, {1.0, 0.4}, 55);
        mono("sounds/timeending.wav", s, -1);
    }
    {   // The time is up: a phrase falling to a low, soft gong.
        Signal s = Silence(1.3);
        const int phrase[] = {8, 7, 6, 5};
        for (int i = 0; i < 4; ++i)
            AddNote(s, i * 0.13, Pentatonic(phrase[i]), 0.35, 0.35, {1.0, 0.35, 0.1}, 8);
        AddNote(s, 0.52, Pentatonic(-5), 0.75, 0.45, {1.0, 0.6, 0.35, 0.15}, 3);
        mono("sounds/timeup.wav", s, 0);
    }
    {   // The level cleared: a quick run up the scale to a held, bright chord
        // over the root.
        Signal s = Silence(1.7);
        for (int i = 0; i < 6; ++i)
            AddNote(s, i * 0.07, Pentatonic(5 + i), 0.4, 0.3, {1.0, 0.3, 0.1}, 7);
        for (int n : {10, 12, 13, 15})
            AddNote(s, 0.45, Pentatonic(n), 1.2, 0.25, {1.0, 0.4, 0.15}, 2.6);
        AddNote(s, 0.45, Pentatonic(0) / 2, 1.2, 0.35, {1.0, 0.3}, 2.0);
        mono("sounds/LevelComplete.wav", s, 1);
    }
    {   // The stage done: a small fanfare, two phrases answering each other
        // and a full chord that rings on over the way back to the map.
        Signal s = Silence(2.0);
        const int call[] = {5, 7, 8, 10};
        for (int i = 0; i < 4; ++i)
            AddNote(s, i * 0.11, Pentatonic(call[i]), 0.45, 0.3, {1.0, 0.45, 0.2}, 6);
        const int answer[] = {9, 8, 10};
        for (int i = 0; i < 3; ++i)
            AddNote(s, 0.55 + i * 0.11, Pentatonic(answer[i]), 0.45, 0.3, {1.0, 0.45, 0.2}, 6);
        for (int n : {5, 8, 10, 12, 15})
            AddNote(s, 0.9, Pentatonic(n), 1.1, 0.22, {1.0, 0.45, 0.2, 0.08}, 2.4);
        AddNote(s, 0.9, Pentatonic(-5), 1.1, 0.35, {1.0, 0.3}, 1.8);
        mono("sounds/StageComplete.wav", s, 1);
    }
    // The bonus tiles.
    {   // The change tile taken up: a rising triad with a little sparkle.
        Signal s = Silence(0.45);
        for (int i = 0; i < 3; ++i)
            AddNote(s, i * 0.06, Pentatonic(i == 0 ? 10 : i == 1 ? 12 : 13), 0.3, 0.35, {1.0, 0.3, 0.1}, 12);
        AddNoise(s, 0.1, 0.25, 0.15, 0.7, [](double t) { return std::sin(3.14159 * t); });
        mono("sounds/change.wav", s, -1);
    }
    {   // The changed tiles settled: a soft chord on the root, struck once.
        Signal s = Silence(0.5);
        for (int n : {5, 8, 10})
            AddNote(s, 0, Pentatonic(n), 0.5, 0.3, {1.0, 0.3, 0.1}, 9);
        mono("sounds/ChangeDone.wav", s, -1);
    }
    {   // The remover sweeping a family away: a breath of air with a run
        // falling down the scale through it.
        Signal s = Silence(0.7);
        AddNoise(s, 0, 0.6, 0.6, 0.12, [](double t) { return std::sin(3.14159 * t) * (1 - 0.5 * t); });
        for (int i = 0; i < 6; ++i)
            AddNote(s, 0.05 + i * 0.06, Pentatonic(15 - i), 0.25, 0.25, {1.0, 0.3}, 12);
        mono("sounds/remover.wav", s, 0);
    }
    // The jewels and the clothes bar.
    {   // A score jewel found: two quick, bright notes, like a struck coin.
        Signal s = Silence(0.45);
        AddNote(s, 0, Pentatonic(14), 0.2, 0.4, {1.0, 0.5, 0.2}, 18);
        AddNote(s, 0.06, Pentatonic(16), 0.38, 0.4, {1.0, 0.5, 0.2}, 10);
        mono("sounds/jewelfoundscore.wav", s, -1);
    }
    {   // A clothes jewel found, flying to the clothes bar: a glittering run
        // up with a trail of air.
        Signal s = Silence(0.7);
        for (int i = 0; i < 4; ++i)
            AddNote(s, i * 0.06, Pentatonic(12 + i), 0.4, 0.3, {1.0, 0.35, 0.1}, 8);
        AddNoise(s, 0.05, 0.5, 0.25, 0.5, [](double t) { return std::sin(3.14159 * t) * (1 - t); });
        mono("sounds/jewelfound.wav", s, 0);
    }
    {   // The clothes bar full, the clothes bought: a warm rising arpeggio
        // that rings on into the clothes screen.
        Signal s = Silence(1.4);
        const int run[] = {5, 8, 10, 12, 13};
        for (int i = 0; i < 5; ++i)
            AddNote(s, i * 0.09, Pentatonic(run[i]), 1.0 - i * 0.08, 0.3, {1.0, 0.4, 0.15}, 3.5);
        AddNote(s, 0.45, Pentatonic(15), 0.9, 0.25, {1.0, 0.3}, 3);
        mono("sounds/clothesready.wav", s, 0);
    }
    // Pop-ups.
    {   // A tip showing: a soft bell that rises a fifth.
        Signal s = Silence(0.4);
        AddNote(s, 0, Pentatonic(10), 0.25, 0.4, {1.0, 0.3, 0.08}, 14);
        AddNote(s, 0.07, Pentatonic(13), 0.33, 0.35, {1.0, 0.3, 0.08}, 11);
        mono("sounds/tipwindow.wav", s, -3);
    }
    {   // A number of the tally appearing in its burst: a small sparkle. It
        // comes once a line, so it stays light.
        Signal s = Silence(0.25);
        AddNote(s, 0, Pentatonic(13), 0.2, 0.4, {1.0, 0.2}, 20);
        AddNote(s, 0.035, Pentatonic(15), 0.21, 0.3, {1.0, 0.2}, 22);
        AddNoise(s, 0, 0.08, 0.12, 0.6, [](double t) { return std::exp(-6 * t); });
        mono("sounds/scorecomplete.wav", s, -3);
    }
    double seconds = 0;
    std::vector<int16_t> tune = MenuTune(seconds);
    sounds.push_back(SoundSpec{"sounds/music/mainmenu.ogg", 2, std::move(tune), true});
    // The board's tracks (the music list names them).
    const int R = kRest;
    const TrackSpec pond{{2, R, 4, 5, 4, R, 2, R, 1, R, 2, 4, 2, R, R, R,
                          4, R, 5, 7, 5, R, 4, 2, 4, R, R, 5, 4, R, R, R,
                          2, R, 4, 5, 7, R, 9, 7, 5, R, 4, R, 2, 4, R, R,
                          1, R, 2, R, 4, R, 2, 1, 0, R, R, R, R, R, R, R},
                         0.4, 196.0, {0, 3, 4, 0}, {1.0, 0.3, 0.1}, 2.6};
    sounds.push_back(SoundSpec{"sounds/music/pond.ogg", 2, Track(pond), true});
    const TrackSpec lanterns{{0, 2, 4, R, 5, 4, 2, R, 4, 5, 7, R, 5, R, R, R,
                              7, R, 5, 4, 5, R, 2, R, 4, 2, 1, R, 2, R, R, R,
                              0, 2, 4, R, 5, 7, 9, R, 7, 5, 4, R, 5, R, R, R,
                              4, R, 2, 1, 2, R, 4, R, 2, 1, 0, R, -1, R, 0, R},
                             0.375, 220.0, {0, 4, 3, 0}, {1.0, 0.5, 0.25, 0.1}, 4.0};
    sounds.push_back(SoundSpec{"sounds/music/lanterns.ogg", 2, Track(lanterns), true});
    // The tea terraces: a lighter, lilting walk uphill in C, plucked like a
    // zither (bright overtones, quick decay), a little quicker than the others.
    const TrackSpec terraces{{4, R, 5, 4, 2, R, 4, R, 5, R, 7, 5, 4, R, R, R,
                              2, R, 4, 2, 1, R, 2, R, 4, R, 2, R, 0, R, R, R,
                              4, 5, 7, R, 9, R, 7, 5, 7, R, 9, R, 10, R, R, R,
                              9, R, 7, 5, 4, R, 2, R, 4, R, 2, 1, 0, R, R, R},
                             0.34, 261.63, {0, 2, 3, 4}, {1.0, 0.6, 0.35, 0.2, 0.1}, 5.5};
    sounds.push_back(SoundSpec{"sounds/music/terraces.ogg", 2, Track(terraces), true});
    // The picture puzzles' calm track.
    const TrackSpec puzzle{{4, R, R, 2, 4, R, 5, R, 7, R, R, 5, 4, R, R, R,
                            2, R, R, 4, 2, R, 1, R, 0, R, R, 1, 2, R, R, R,
                            4, R, R, 5, 7, R, 9, R, 7, R, 5, R, 4, R, R, R,
                            2, R, 4, R, 2, R, 1, R, 0, R, R, R, R, R, R, R},
                           0.45, 174.6, {0, 3, 4, 0}, {1.0, 0.3, 0.1}, 3.0};
    sounds.push_back(SoundSpec{"sounds/music/puzzle.ogg", 2, Track(puzzle), true});
    return sounds;
}

} // namespace datagen

// Levels of the sound a headless host mixed (HeadlessHost::AudioOutput:
// 44,100 frames a second, left and right interleaved, 16-bit): the loudness
// of short windows in dB of full scale, the longest quiet stretch, the
// loudest sample and the largest step between neighbouring samples (a click
// shows as a step far larger than the music's own).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace audiolevels {

constexpr int kRate = 44100;
// Quieter than this counts as silence: far below the softest passage of any
// of the game's tracks at the lowest volume the options' slider leaves
// audible, far above the mixer's rounding.
constexpr double kSilenceDb = -50.0;

inline double ToDb(double amplitude) { return amplitude > 0.0 ? 20.0 * std::log10(amplitude / 32768.0) : -200.0; }

inline size_t Frames(const std::vector<int16_t>& stereo) { return stereo.size() / 2; }

// The samples of frames [from, to) (clamped to what there is).
inline std::vector<int16_t> Slice(const std::vector<int16_t>& stereo, size_t fromFrame, size_t toFrame)
{
    toFrame = std::min(toFrame, Frames(stereo));
    fromFrame = std::min(fromFrame, toFrame);
    return std::vector<int16_t>(stereo.begin() + static_cast<std::ptrdiff_t>(2 * fromFrame),
                                stereo.begin() + static_cast<std::ptrdiff_t>(2 * toFrame));
}

// The RMS of each whole window of `windowMs`, both channels, in dBFS.
inline std::vector<double> WindowLevelsDb(const std::vector<int16_t>& stereo, int windowMs)
{
    const size_t window = static_cast<size_t>(kRate) * static_cast<size_t>(windowMs) / 1000;
    std::vector<double> levels;
    if (window == 0)
        return levels;
    for (size_t start = 0; start + window <= Frames(stereo); start += window) {
        double sum = 0.0;
        for (size_t i = 2 * start; i < 2 * (start + window); ++i)
            sum += static_cast<double>(stereo[i]) * static_cast<double>(stereo[i]);
        levels.push_back(ToDb(std::sqrt(sum / static_cast<double>(2 * window))));
    }
    return levels;
}

// The RMS of the whole stretch, in dBFS.
inline double LevelDb(const std::vector<int16_t>& stereo)
{
    double sum = 0.0;
    for (int16_t s : stereo)
        sum += static_cast<double>(s) * static_cast<double>(s);
    return stereo.empty() ? -200.0 : ToDb(std::sqrt(sum / static_cast<double>(stereo.size())));
}

// The longest run of windows of `windowMs` quieter than `thresholdDb`, in ms.
inline int LongestQuietMs(const std::vector<int16_t>& stereo, double thresholdDb = kSilenceDb, int windowMs = 100)
{
    int longest = 0, run = 0;
    for (double level : WindowLevelsDb(stereo, windowMs)) {
        run = level < thresholdDb ? run + windowMs : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The time in windows of `windowMs` louder than `thresholdDb`, in ms.
inline int AudibleMs(const std::vector<int16_t>& stereo, double thresholdDb = kSilenceDb, int windowMs = 100)
{
    int audible = 0;
    for (double level : WindowLevelsDb(stereo, windowMs))
        audible += level >= thresholdDb ? windowMs : 0;
    return audible;
}

// The loudest sample, in dBFS (0 is the top of the range).
inline double PeakDb(const std::vector<int16_t>& stereo)
{
    int most = 0;
    for (int16_t s : stereo)
        most = std::max(most, std::abs(static_cast<int>(s)));
    return ToDb(most);
}

// Samples at either end of the range: where a sum was cut off.
inline size_t ClippedSamples(const std::vector<int16_t>& stereo)
{
    return static_cast<size_t>(std::count_if(stereo.begin(), stereo.end(),
                                             [](int16_t s) { return s >= 32767 || s <= -32767; }));
}

// The largest difference between a sample and the one after it in the same
// channel.
inline int LargestStep(const std::vector<int16_t>& stereo)
{
    int largest = 0;
    for (size_t i = 2; i < stereo.size(); ++i)
        largest = std::max(largest, std::abs(static_cast<int>(stereo[i]) - static_cast<int>(stereo[i - 2])));
    return largest;
}

} // namespace audiolevels

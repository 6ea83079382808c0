/*
 * Decodes Ogg Vorbis by passing vorbisfile a heap-held state record as its data source, with
 * static thunks that pass each request on to the caller's callbacks. Open fills the record and
 * starts the decoder; the query, read and seek methods then work on that decoder and answer
 * kOggFault or false while nothing is open. Clear ends the cycle, and both Open and the destructor
 * run it first.
 */
#include "platform/codecs/OggVorbis.h"

#include <vorbis/vorbisfile.h>

namespace platform {

struct OggVorbisStream::State {
    // vorbisfile keeps a pointer to this record while the stream is open, so its address must not
    // change.
    OggVorbis_File file{};
    bool open = false;
    void* source = nullptr;
    OggCallbacks callbacks;
};

// vorbisfile's data source is our State, which forwards to the caller's
// callbacks with the caller's source.
std::size_t OggVorbisStream::ReadThunk(void* buffer, std::size_t size, std::size_t count, void* state)
{
    auto* s = static_cast<State*>(state);
    // Without a read callback the source looks empty.
    return s->callbacks.read ? s->callbacks.read(buffer, size, count, s->source) : 0;
}

int OggVorbisStream::SeekThunk(void* state, int64_t offset, int origin)
{
    auto* s = static_cast<State*>(state);
    return s->callbacks.seek(s->source, offset, origin);
}

int OggVorbisStream::CloseThunk(void* state)
{
    auto* s = static_cast<State*>(state);
    return s->callbacks.close ? s->callbacks.close(s->source) : 0;
}

long OggVorbisStream::TellThunk(void* state)
{
    auto* s = static_cast<State*>(state);
    return s->callbacks.tell(s->source);
}

OggVorbisStream::OggVorbisStream() : mState(std::make_unique<State>())
{
}

OggVorbisStream::~OggVorbisStream()
{
    Clear();
}

int OggVorbisStream::Open(void* source, const OggCallbacks& callbacks)
{
    // Closes any earlier source while its own callbacks are still in place.
    Clear();
    mState->source = source;
    mState->callbacks = callbacks;
    ov_callbacks ov{};
    ov.read_func = ReadThunk;
    // A null seek makes vorbisfile treat the source as unseekable; SeekThunk can therefore call
    // its callback unchecked.
    ov.seek_func = callbacks.seek ? SeekThunk : nullptr;
    ov.close_func = CloseThunk;
    ov.tell_func = callbacks.tell ? TellThunk : nullptr;
    // Reads the headers through the thunks during this call, so source and callbacks must already
    // be set.
    int result = ov_open_callbacks(mState.get(), &mState->file, nullptr, 0, ov);
    // On failure vorbisfile has already freed its state without closing the
    // source.
    mState->open = result == 0;
    return result;
}

bool OggVorbisStream::IsOpen() const
{
    return mState->open;
}

bool OggVorbisStream::Info(OggStreamInfo* out)
{
    if (!mState->open || !out)
        return false;
    vorbis_info* info = ov_info(&mState->file, -1);
    if (!info)
        return false;
    out->channels = info->channels;
    out->rate = info->rate;
    return true;
}

long OggVorbisStream::Read(char* buffer, int length, int* section)
{
    if (!mState->open)
        return kOggFault;
    int ignored = 0;
    return ov_read(&mState->file, buffer, length, 0, 2, 1, section ? section : &ignored);
}

int64_t OggVorbisStream::PcmTotal()
{
    if (!mState->open)
        return kOggFault;
    return ov_pcm_total(&mState->file, -1);
}

double OggVorbisStream::TimeTotal()
{
    if (!mState->open)
        return kOggFault;
    return ov_time_total(&mState->file, -1);
}

int OggVorbisStream::PcmSeek(int64_t sample)
{
    if (!mState->open)
        return kOggFault;
    return ov_pcm_seek(&mState->file, sample);
}

void OggVorbisStream::Clear()
{
    if (!mState->open)
        return;
    // Reset before ov_clear, which calls CloseThunk, so a close callback that calls Clear again
    // returns at once.
    mState->open = false;
    ov_clear(&mState->file);
}

} // namespace platform

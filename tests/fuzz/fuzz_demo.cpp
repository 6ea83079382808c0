// Reads the input as a demo file, as "-play" does, for a product of version
// "1.0". A file that is taken is then played back: the window events through
// the player, at the updates they name, and each recorded answer as the game
// would ask for it (settings reads, writes and erases, file reads and writes,
// synced data). No file, length or count in the input may make this slow,
// big or crash.
#include "framework/app/KorvoAppBase.h"
#include "platform/files/Registry.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

class FuzzApp : public Korvo::KorvoAppBase {
public:
    FuzzApp()
    {
        mProductName = "FuzzGame";
        mCompanyName = "Studio";
        mProductVersion = "1.0";
    }
    void StartCursorThread() override {}

    // The command that comes next, without taking it.
    void PeekCommand(bool& isShort, int& command)
    {
        if (!mDemoNeedsCommand) { // read already, by the player
            isShort = mDemoIsShortCmd;
            command = mDemoCmdNum;
            return;
        }
        const int32_t at = mDemoBuffer.mReadBitPos;
        const int updates = mLastDemoUpdateCnt;
        const int order = mDemoCmdOrder;
        mDemoNeedsCommand = true;
        ReadDemoHeader();
        isShort = mDemoIsShortCmd;
        command = mDemoCmdNum;
        mDemoBuffer.mReadBitPos = at;
        mLastDemoUpdateCnt = updates;
        mDemoCmdOrder = order;
        mDemoNeedsCommand = true;
    }

    // Only the padding of the last byte is left, and no header waits.
    bool Ended() const
    {
        return mDemoNeedsCommand && mDemoBuffer.mDataBitSize - mDemoBuffer.mReadBitPos < 10;
    }

    void SkipCommand()
    {
        mDemoNeedsCommand = true;
        ReadDemoHeader();
        mDemoNeedsCommand = true;
    }

    void Play()
    {
        mPlayingDemoBuffer = true;
        mRegKey = "Studio\\FuzzGame";
        bool isShort = false;
        int command = 0;

        // As start-up does: a first video-data command carries two bytes.
        PeekCommand(isShort, command);
        if (!isShort && command == Korvo::DEMO_VIDEO_DATA) {
            SkipCommand();
            mDemoBuffer.ReadByte();
            mDemoBuffer.ReadByte();
        }

        for (int step = 0; step < (1 << 16) && !Ended(); ++step) {
            const int32_t before = mDemoBuffer.mReadBitPos;
            PeekCommand(isShort, command);
            mUpdateCount = mLastDemoUpdateCnt;
            if (isShort) {
                ReadDemoHeader();
                mUpdateCount = mLastDemoUpdateCnt;
                ProcessDemo();
            } else if (command == Korvo::DEMO_REGISTRY_READ) {
                std::string text;
                int number = 0;
                uint8_t bytes[40];
                uint32_t length = sizeof bytes;
                switch (step % 3) {
                case 0: RegistryReadString("Name", &text); break;
                case 1: RegistryReadInteger("Level", &number); break;
                default:
                    if (RegistryReadData("Board", bytes, &length))
                        Check(length <= sizeof bytes);
                    break;
                }
            } else if (command == Korvo::DEMO_REGISTRY_WRITE) {
                RegistryWriteInteger("Level", step);
            } else if (command == Korvo::DEMO_REGISTRY_ERASE) {
                RegistryEraseKey(u"Saved");
            } else if (command == Korvo::DEMO_SYNC) {
                if (step % 2) {
                    std::string text = "local";
                    SyncString(text);
                } else {
                    Korvo::Buffer data;
                    data.WriteLong(step);
                    SyncData(data);
                }
            } else if (command == Korvo::DEMO_FILE_EXISTS) {
                FileExists("users.dat");
            } else if (command == Korvo::DEMO_FILE_READ) {
                Korvo::Buffer data;
                ReadBufferFromFile("users.dat", data);
            } else if (command == Korvo::DEMO_FILE_WRITE) {
                const uint8_t bytes[] = {1, 2, 3};
                WriteBytesToFile("users.dat", bytes, 3);
            } else {
                // A window event: the player takes it at its update, and
                // every event due then after it, as the main loop's step
                // does; it stops with the header of the first that is not.
                ReadDemoHeader();
                mUpdateCount = mLastDemoUpdateCnt;
                ProcessDemo();
            }
            if (mShutdown)
                break; // a close was played
            // Every command takes some of the recording.
            Check(mDemoBuffer.mReadBitPos > before || Ended());
        }
        mPlayingDemoBuffer = false;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const fuzzscratch::Folder folder("demo");
    static const bool configured = [] {
        // Nothing may reach the settings store; should it, it is ours.
        return setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1) == 0;
    }();
    if (!configured)
        return 0;
    const std::string path = folder / "demo.dmo";
    if (!fuzzscratch::WriteBytes(path, data, size))
        return 0;

    FuzzApp app;
    app.mDemoFileName = path;
    std::string error;
    const bool taken = app.ReadDemoFile(error);
    fuzzscratch::Remove(path); // read whole by now
    Check(taken == error.empty());
    if (!taken)
        return 0;
    // A marker takes six bytes at least.
    Check(app.mDemoMarkerList.size() <= size / 6);
    app.Play();
    return 0;
}

// A list of DrawObjects run in the order they were added: each starts after
// its own delay in update ticks, and an owning manager deletes each object as
// soon as it reports itself finished.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class DrawObject;

namespace Korvo {
class Graphics;
}

class ObjectsManagerListener {
public:
    virtual ~ObjectsManagerListener() = default;
    // After Add appended the object.
    virtual void OnObjectAdded(DrawObject* object);
    // An owning manager's object reported itself finished; it is deleted
    // right after this returns.
    virtual void OnObjectFinished(DrawObject* object);
    // A removal has just left the list empty.
    virtual void OnAllFinished();
};

class ObjectsManager {
public:
    struct Entry {
        int tick = 0;  // ticks waited so far
        int delay = 0; // start delay in update ticks
        DrawObject* object = nullptr;
        bool active = false; // the delay has run out: drawn and stepped
    };

    ObjectsManager() = default;
    // Deletes the objects only when owning; a non-owning manager leaves them
    // to their owners.
    ~ObjectsManager();
    ObjectsManager(const ObjectsManager&) = delete;
    ObjectsManager& operator=(const ObjectsManager&) = delete;

    // Appends the object, active at once when delay is 0 (a negative delay
    // counts as 0); an owning manager takes the object over. A null object is
    // ignored.
    void Add(DrawObject* object, int delay = 0);
    // One tick for the whole list: waiting entries count down; the others are
    // updated, and an owning manager removes and deletes those that finished.
    // Objects appended during the walk are visited in the same walk.
    void Update();
    // UpdateF on every active object.
    void UpdateF(float step);
    // Draw or DrawTransformed of every active object, as its draw mode says.
    void Draw(Korvo::Graphics* g);
    // The same for one entry (nothing while it waits out its delay).
    static void DrawEntry(const Entry& entry, Korvo::Graphics* g);
    // DrawTransformed of every active object, whatever its draw mode.
    void DrawAllTransformed(Korvo::Graphics* g);
    // Deletes every object and entry, owning or not; tells the listener nothing.
    void Clear();
    // The manager's listener and every object's own listener are forgotten:
    // an owner calls it before it clears the manager at level start or at
    // exit, so no effect that is still updated calls back into it.
    void DetachListeners();

    int GetCount() const { return static_cast<int>(mEntries.size()); }
    bool IsEmpty() const { return mEntries.empty(); }

    std::vector<std::unique_ptr<Entry>> mEntries; // in order of addition
    bool mOwning = false;
    ObjectsManagerListener* mListener = nullptr;

private:
    // Counts Clear calls, so a walk notices when a callback cleared the list
    // under it and stops instead of touching deleted entries.
    uint32_t mClears = 0;
};

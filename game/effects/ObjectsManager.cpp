#include "game/effects/ObjectsManager.h"

#include "game/effects/DrawObject.h"

#include <cstddef>
#include <utility>

void ObjectsManagerListener::OnObjectAdded(DrawObject*) {}

void ObjectsManagerListener::OnObjectFinished(DrawObject*) {}

void ObjectsManagerListener::OnAllFinished() {}

ObjectsManager::~ObjectsManager()
{
    if (mOwning)
        Clear();
}

void ObjectsManager::Add(DrawObject* object, int delay)
{
    if (!object)
        return;
    // A negative delay would leave the object updated but never drawn.
    if (delay < 0)
        delay = 0;
    auto entry = std::make_unique<Entry>();
    entry->delay = delay;
    entry->object = object;
    entry->active = delay == 0;
    mEntries.push_back(std::move(entry));
    if (mListener)
        mListener->OnObjectAdded(object);
}

void ObjectsManager::Update()
{
    const uint32_t clears = mClears;
    // By index, re-reading the size each step: what the objects or the listener
    // append meanwhile is visited in this same walk. A Clear from any callback
    // ends the walk.
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(mEntries.size()); ++i) {
        Entry* e = mEntries[static_cast<std::size_t>(i)].get();
        if (e->delay > 0 && e->tick < e->delay) {
            if (++e->tick == e->delay)
                e->active = true;
            continue;
        }

        DrawObject* object = e->object;
        object->Update();
        if (mClears != clears)
            return;
        if (!mOwning || !object->IsFinished())
            continue;

        if (mListener) {
            mListener->OnObjectFinished(object);
            if (mClears != clears)
                return; // the listener cleared the list, this object included
        }
        // Appends by the listener leave the entry where it was.
        delete object;
        mEntries.erase(mEntries.begin() + i);
        // The entry that moved into this place is visited next.
        --i;
        if (mEntries.empty() && mListener) {
            mListener->OnAllFinished();
            if (mClears != clears)
                return;
        }
    }
}

void ObjectsManager::UpdateF(float step)
{
    const uint32_t clears = mClears;
    for (std::size_t i = 0; i < mEntries.size() && mClears == clears; ++i) {
        if (mEntries[i]->active)
            mEntries[i]->object->UpdateF(step);
    }
}

void ObjectsManager::Draw(Korvo::Graphics* g)
{
    const uint32_t clears = mClears;
    for (std::size_t i = 0; i < mEntries.size() && mClears == clears; ++i)
        DrawEntry(*mEntries[i], g);
}

void ObjectsManager::DrawEntry(const Entry& e, Korvo::Graphics* g)
{
    if (!e.active)
        return;
    if (e.object->mDrawMode == DrawObject::kDrawPlain)
        e.object->Draw(g);
    else if (e.object->mDrawMode == DrawObject::kDrawTransformed)
        e.object->DrawTransformed(g);
}

void ObjectsManager::DrawAllTransformed(Korvo::Graphics* g)
{
    const uint32_t clears = mClears;
    for (std::size_t i = 0; i < mEntries.size() && mClears == clears; ++i) {
        if (mEntries[i]->active)
            mEntries[i]->object->DrawTransformed(g);
    }
}

void ObjectsManager::Clear()
{
    // Every object forgets its own listener first: whatever it would say
    // while it is deleted reaches nobody.
    for (auto& e : mEntries)
        e->object->DetachListener();
    ++mClears;
    // Taken out of the list first, so an object's destructor finds it empty.
    std::vector<std::unique_ptr<Entry>> entries = std::move(mEntries);
    mEntries.clear();
    for (auto& e : entries)
        delete e->object;
    entries.clear();
    entries.shrink_to_fit();
}

void ObjectsManager::DetachListeners()
{
    mListener = nullptr;
    for (auto& e : mEntries)
        if (e->object != nullptr)
            e->object->DetachListener();
}

/*
 * Checks how ObjectsManager delays, updates, draws, removes and deletes its draw objects, mostly
 * by comparing a log of calls with the exact sequence expected. Probes and a listener write into
 * one shared vector of strings, so the order between objects and listener is tested too. Harness
 * ties log, listener and manager together: a test makes probes through it, adds them, runs passes
 * and reads the log before the harness is destroyed and deletes what is left. The tests at the end
 * use an effect that reports its own deletion, to check that listeners are detached first.
 */
#include "game/effects/DrawObject.h"
#include "game/effects/ObjectsManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

std::string Join(const char* head, const std::string& tail)
{
    std::string s(head);
    s += tail;
    return s;
}

// A draw object that writes every call it gets into a shared log, finishes
// after a set number of updates and may run an action from its Update.
class Probe : public DrawObject {
public:
    // Log and set are kept as references and the destructor writes to both, so they must outlive
    // the probe. Registering in the set here lets a test ask later whether the object still exists
    // without touching its memory.
    Probe(Log& log, std::set<Probe*>& alive, std::string name, int updatesToFinish)
        : mLog(log), mAlive(alive), mName(std::move(name)), mLeft(updatesToFinish)
    {
        mAlive.insert(this);
    }
    ~Probe() override
    {
        // Leaving the set keeps the harness from deleting this probe a second time, and the "~"
        // line shows when, relative to the other calls, it was deleted.
        mAlive.erase(this);
        mLog.push_back(Join("~", mName));
    }

    void Draw(Korvo::Graphics*) override { mLog.push_back(mName + ".Draw"); }
    void DrawTransformed(Korvo::Graphics*) override { mLog.push_back(mName + ".DrawT"); }
    void UpdateF(float) override { mLog.push_back(mName + ".UpdateF"); }
    void Update() override
    {
        mLog.push_back(mName + ".Update");
        // With 1 the first Update finishes the probe, with 2 the second. A count of 0 fails the
        // first test and is not decremented, so such a probe runs on until someone deletes it.
        if (mLeft > 0 && --mLeft == 0)
            mFinished = true;
        if (mOnUpdate) {
            // The action runs from a local, so it may set a new mOnUpdate without destroying the
            // function being executed. No member is touched after the call.
            auto action = std::move(mOnUpdate); // once
            mOnUpdate = nullptr;
            action();
        }
    }

    std::function<void()> mOnUpdate;

private:
    Log& mLog;
    std::set<Probe*>& mAlive;
    std::string mName;
    int mLeft; // 0 = never finishes
};

class ListenerProbe : public ObjectsManagerListener {
public:
    explicit ListenerProbe(Log& log) : mLog(log) {}
    void OnObjectAdded(DrawObject*) override { mLog.push_back("added"); }
    void OnObjectFinished(DrawObject*) override { mLog.push_back("finished"); }
    void OnAllFinished() override
    {
        mLog.push_back("all finished");
        // The log line is written before the callback runs, so whatever the callback adds shows up
        // after "all finished".
        if (mOnAllFinished)
            mOnAllFinished();
    }
    std::function<void()> mOnAllFinished;

private:
    Log& mLog;
};

// One manager with a listener, probes made on request, and a tick that runs
// the three per-update passes the screens run: Update, UpdateF, Draw.
struct Harness {
    // Members are destroyed in reverse order, so the log and the set must stay declared before the
    // listener and the manager that use them.
    Log log;
    std::set<Probe*> alive;
    ListenerProbe listener{log};
    ObjectsManager manager;

    explicit Harness(bool owning)
    {
        manager.mOwning = owning;
        manager.mListener = &listener;
    }
    // Emptying the entries first leaves the manager's own destructor with no pointers to delete.
    // The loop then deletes the surviving probes, whether the manager was owning or not, and no
    // probe is deleted twice.
    ~Harness()
    {
        // What a non-owning manager left behind belongs to the test.
        manager.mEntries.clear();
        // Each delete erases the probe from the set through ~Probe, so begin() has to be fetched
        // anew every round, and that erasing is what ends the loop.
        while (!alive.empty())
            delete *alive.begin();
    }

    // The caller gets a bare pointer. If no manager deletes the probe, the harness does, through
    // the set of live ones.
    Probe* Make(const std::string& name, int updatesToFinish = 0)
    {
        return new Probe(log, alive, name, updatesToFinish);
    }
    void Tick(int n)
    {
        log.push_back(Join("tick ", std::to_string(n)));
        manager.Update();
        manager.UpdateF(1.0f);
        // A null Graphics is enough because the probes log the call and do not draw.
        manager.Draw(nullptr);
    }
};

// One scenario and its complete log. The comparison is exact, so a call that is missing, extra or
// out of order fails the case.
struct EdgeCase {
    const char* name;
    bool owning;
    std::function<void(Harness&)> run;
    Log expected;
};

} // namespace

TEST(ObjectsManager, EdgeCasesOfTheUpdateWalkAndDrawing)
{
    const EdgeCase cases[] = {
        {"a delay of 3 draws and steps after the third tick, updates in the fourth", true,
         [](Harness& h) {
             // The delay of 3 uses up the Update passes of ticks 1 to 3. By the UpdateF and Draw
             // passes of tick 3 the object is already active, so its first Update comes one tick
             // after its first drawing.
             h.manager.Add(h.Make("A"), 3);
             for (int t = 1; t <= 4; ++t)
                 h.Tick(t);
         },
         {"added", "tick 1", "tick 2", "tick 3", "A.UpdateF", "A.Draw",
          "tick 4", "A.Update", "A.UpdateF", "A.Draw"}},

        {"two adjacent objects finishing in one tick are both removed, then all finished once", true,
         [](Harness& h) {
             // A is removed while B is next in line, so a walk that stepped over the entry after a
             // removal would leave B until tick 2. "finished" precedes "~A", which means the
             // listener still gets a live object.
             h.manager.Add(h.Make("A", 1), 0);
             h.manager.Add(h.Make("B", 1), 0);
             h.Tick(1);
             h.Tick(2);
         },
         {"added", "added", "tick 1", "A.Update", "finished", "~A", "B.Update", "finished", "~B",
          "all finished", "tick 2"}},

        {"an object added from an update is updated in the same walk", true,
         [](Harness& h) {
             Probe* a = h.Make("A");
             // N joins the list while the walk is standing on A, so the walk must cope with the
             // list growing under it. The action runs once, hence a single N.
             a->mOnUpdate = [&h] { h.manager.Add(h.Make("N"), 0); };
             h.manager.Add(a, 0);
             h.Tick(1);
         },
         {"added", "tick 1", "A.Update", "added", "N.Update", "A.UpdateF", "N.UpdateF", "A.Draw",
          "N.Draw"}},

        {"a non-owning manager keeps a finished object and tells the listener nothing", false,
         [](Harness& h) {
             // A sets mFinished in tick 1 and is still updated and drawn in tick 2. Whoever owns
             // the object has to notice that it is done and take it out.
             h.manager.Add(h.Make("A", 1), 0);
             h.Tick(1);
             h.Tick(2);
             h.log.push_back(Join("count ", std::to_string(h.manager.GetCount())));
         },
         {"added", "tick 1", "A.Update", "A.UpdateF", "A.Draw", "tick 2", "A.Update", "A.UpdateF",
          "A.Draw", "count 1"}},

        {"Clear deletes a non-owning manager's objects without the listener", false,
         [](Harness& h) {
             h.manager.Add(h.Make("A"), 0);
             // B is still waiting out its delay and is deleted all the same. Clear deletes even
             // where mOwning is false, so it does not suit objects that the caller means to keep.
             h.manager.Add(h.Make("B"), 5);
             h.manager.Clear();
             h.log.push_back(Join("count ", std::to_string(h.manager.GetCount())));
             h.Tick(1);
         },
         {"added", "added", "~A", "~B", "count 0", "tick 1"}},

        {"draw mode 2 is skipped by Draw and drawn by DrawAllTransformed", true,
         [](Harness& h) {
             Probe* plain = h.Make("P");
             Probe* transformed = h.Make("T");
             // Mode 1 goes through DrawTransformed in both passes. P keeps the default mode, so it
             // is drawn plainly by Draw but transformed by DrawAllTransformed.
             transformed->mDrawMode = 1;
             Probe* hidden = h.Make("H");
             hidden->mDrawMode = 2;
             h.manager.Add(plain, 0);
             h.manager.Add(transformed, 0);
             h.manager.Add(hidden, 0);
             h.log.push_back("Draw");
             h.manager.Draw(nullptr);
             h.log.push_back("DrawAllTransformed");
             h.manager.DrawAllTransformed(nullptr);
         },
         {"added", "added", "added", "Draw", "P.Draw", "T.DrawT", "DrawAllTransformed", "P.DrawT",
          "T.DrawT", "H.DrawT"}},
    };

    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case keeps the logs apart. The log is compared before the
        // harness is destroyed, because its destructor adds "~" lines for the leftovers.
        Harness h(c.owning);
        c.run(h);
        EXPECT_EQ(h.log, c.expected);
    }
}

TEST(ObjectsManager, OwningManagerDeletesItsObjectsOnDestructionOthersDoNot)
{
    Log log;
    std::set<Probe*> alive;
    {
        ObjectsManager owning;
        owning.mOwning = true;
        owning.Add(new Probe(log, alive, "A", 0), 0);
        owning.Add(new Probe(log, alive, "B", 0), 10); // still waiting
    }
    // The objects are deleted in the order they were added, and the waiting one is not forgotten.
    EXPECT_EQ(log, (Log{"~A", "~B"}));
    EXPECT_TRUE(alive.empty());

    // This probe lives on the stack, so a manager that deleted it would break the program. The
    // borrowing manager leaves mOwning at its default, and its destructor must let the object be.
    Probe kept(log, alive, "K", 0);
    {
        ObjectsManager borrowing;
        borrowing.Add(&kept, 0);
    }
    // The set is searched by address, so the check does not read the probe itself.
    EXPECT_EQ(alive.count(&kept), 1u);
}

TEST(ObjectsManager, AllFinishedOnlyWhenARemovalEmptiesTheList)
{
    Harness h(true);
    h.manager.Update(); // empty from the start: nothing to report
    h.manager.Add(h.Make("A", 1), 0);
    h.manager.Add(h.Make("B", 2), 0);
    // The first call finishes A, but B is left (its count goes from 2 to 1), so "all finished" is
    // not reported yet. The second call finishes B and empties the list.
    h.manager.Update();
    h.manager.Update();
    EXPECT_EQ(h.log, (Log{"added", "added", "A.Update", "finished", "~A", "B.Update", "B.Update",
                          "finished", "~B", "all finished"}));
    h.log.clear();
    h.manager.Add(h.Make("C"), 0);
    // Clear empties the list as well, but no object finished, so the listener hears nothing.
    h.manager.Clear();
    EXPECT_EQ(h.log, (Log{"added", "~C"}));
}

TEST(ObjectsManager, ObjectsAddedWhenTheListRanEmptyRunInTheSameWalk)
{
    // The board starts its next effects from its all-finished callback.
    Harness h(true);
    // N is made without a finishing count. If it finished on its first update, it would empty the
    // list again within the same walk, and the callback would add another one.
    h.listener.mOnAllFinished = [&h] { h.manager.Add(h.Make("N"), 0); };
    h.manager.Add(h.Make("A", 1), 0);
    h.log.clear();
    h.manager.Update();
    EXPECT_EQ(h.log, (Log{"A.Update", "finished", "~A", "all finished", "added", "N.Update"}));
    EXPECT_EQ(h.manager.GetCount(), 1);
}

TEST(ObjectsManager, AListenerThatClearsTheManagerEndsTheWalkSafely)
{
    // Clearing from the finished callback deletes the finishing object there;
    // the walk must neither delete it again nor go on over freed entries.
    Harness h(true);
    // Overrides just the finished callback and so replaces the logging listener; that is why no
    // "added" or "finished" lines appear in the expected log.
    struct Clearing : ObjectsManagerListener {
        ObjectsManager* m = nullptr;
        int finished = 0;
        void OnObjectFinished(DrawObject*) override
        {
            ++finished;
            m->Clear();
        }
    } clearing;
    clearing.m = &h.manager;
    h.manager.mListener = &clearing;
    h.manager.Add(h.Make("A", 1), 0);
    h.manager.Add(h.Make("B", 1), 0);
    h.manager.Update();
    // B would also finish on its first update, but Clear deletes it before its turn. Its deletion
    // counts as no finish, so the callback is not entered again.
    EXPECT_EQ(clearing.finished, 1);
    EXPECT_EQ(h.log, (Log{"A.Update", "~A", "~B"}));
    EXPECT_TRUE(h.manager.IsEmpty());
    EXPECT_TRUE(h.alive.empty());
}

TEST(ObjectsManager, NegativeDelayStartsAtOnceAndNullObjectsAreRefused)
{
    Harness h(true);
    h.manager.Add(nullptr, 0); // neither an entry nor a listener call
    // The delay of -4 acts like 0: A is updated in the very first tick.
    h.manager.Add(h.Make("A"), -4);
    h.Tick(1);
    EXPECT_EQ(h.log, (Log{"added", "tick 1", "A.Update", "A.UpdateF", "A.Draw"}));
    EXPECT_EQ(h.manager.GetCount(), 1);
}

TEST(DrawObject, StartsUnfinishedUntaggedPlainAndZeroValued)
{
    DrawObject o;
    EXPECT_FALSE(o.IsFinished());
    EXPECT_EQ(o.mTag, 0);
    EXPECT_EQ(o.mDrawMode, DrawObject::kDrawPlain);
    EXPECT_EQ(o.GetValueInt(), 0);
    o.mFinished = true;
    EXPECT_TRUE(o.IsFinished());

    // 0.75 is exact in binary floating point, so plain equality is enough here.
    o.SetValueFloat(0.75f);
    EXPECT_EQ(o.GetValueFloat(), 0.75f);
    o.SetValueInt(-120);
    EXPECT_EQ(o.GetValueInt(), -120);
}

namespace {

// An effect that says it is done when it is deleted, unless told to forget
// whom it tells: the kind of effect that called back into a board being
// torn down when the board cleared its effects.
class ToldOnDelete : public DrawObject {
public:
    explicit ToldOnDelete(Log* told) : mTold(told) {}
    // Writes to the log while being deleted, so it stands for an effect whose listener may already
    // be half destroyed. Calling DetachListener beforehand is what keeps it silent.
    ~ToldOnDelete() override
    {
        if (mTold != nullptr)
            mTold->push_back("told");
    }
    void DetachListener() override { mTold = nullptr; }

private:
    Log* mTold;
};

} // namespace

TEST(ObjectsManager, ClearDetachesEveryObjectsListenerBeforeDeletingIt)
{
    // Both kinds of manager are tried because Clear deletes the objects in either case. The second
    // object is still waiting, so detaching has to reach entries that have not started.
    for (bool owning : {true, false}) {
        Log told;
        ObjectsManager manager;
        manager.mOwning = owning;
        manager.Add(new ToldOnDelete(&told));
        manager.Add(new ToldOnDelete(&told), 5);
        manager.Clear();
        EXPECT_TRUE(manager.IsEmpty());
        EXPECT_TRUE(told.empty()) << "owning " << owning;
    }
    // An owning manager's destructor clears as well.
    Log told;
    {
        ObjectsManager manager;
        manager.mOwning = true;
        manager.Add(new ToldOnDelete(&told));
    }
    EXPECT_TRUE(told.empty());
}

TEST(ObjectsManager, DetachListenersForgetsEveryListenerAndKeepsTheObjects)
{
    Log told;
    ObjectsManagerListener listener;
    ObjectsManager manager;
    manager.mOwning = true;
    manager.mListener = &listener;
    auto* object = new ToldOnDelete(&told);
    manager.Add(object);
    // Drops the manager's own listener and those of its objects in one call, but leaves the
    // entries in place.
    manager.DetachListeners();
    EXPECT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(manager.mListener, nullptr);
    // The effect does not finish by itself, so the flag is set by hand to make the owning manager
    // delete it in the next Update.
    object->mFinished = true;
    manager.Update();
    EXPECT_TRUE(manager.IsEmpty());
    EXPECT_TRUE(told.empty()) << "deleted after detaching, it tells nobody";
}

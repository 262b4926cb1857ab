// The table of step kinds: what a user (or the world around the programs)
// can do, each with its generator (the driver picks its parameters from what
// the program's list shows; false when nothing fits now), its applier (run
// in the program's process on its document, as the frame would run the
// command) or its world action (run by the driver: a kill, a restart, a
// reboot, a co-worker's link), and its class, which tells the rules what
// the changes it makes are (the user's own, an undo's, a merge's).
//
// A step is data (SimulationWorld.h): a replay runs the same list without
// the generator, and a step whose task or file is not there is skipped
// (its applier says "skip").
#pragma once

#include "tests/simulation/SimulationWorld.h"

#include <random>
#include <string>
#include <vector>

namespace simulation {

class ActorProgram;
class Sequence;

enum class StepClass {
    Edit,    // the user changes tasks: what changes is the user's own
    History, // undo and redo: what changes must be the user's own (rule b)
    Save,    // files are written: what changes came from elsewhere (a merge)
    Load,    // files are read: what changes came from the files
    Look,    // nothing of the tasks changes (a working copy handed out, an upload)
    World,   // the driver acts on the disk or the processes
};

// What a generator sees: the sequence (its programs' views, the model) and
// the random source; it fills the step's parameters.
struct Pick {
    Sequence& sequence;
    std::mt19937_64& random;
    int actor;
    // A number in [0, n); 0 for n <= 0.
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(random() % static_cast<uint64_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T>
    const T& Any(const std::vector<T>& items)
    {
        return items[static_cast<size_t>(Below(static_cast<int>(items.size())))];
    }
};

struct StepKind {
    const char* name;
    StepClass cls;
    // How often the generator picks it, against the others' weights.
    int weight;
    // Fills the parameters; false when the step does not fit now.
    bool (*generate)(Pick& pick, Step& step);
    // In the program's process (null for World steps).
    void (*apply)(ActorProgram& program, const Step& step);
    // In the driver (World steps; null for the others).
    void (*world)(Sequence& sequence, const Step& step);
};

const std::vector<StepKind>& StepKinds();
// The entry of that name; null for none.
const StepKind* FindStepKind(const std::string& name);

} // namespace simulation

/*
 * Holds the engine's global state and the name-to-value table that formulas read. Registration and
 * lookup reduce a name to the same fixed-width key, and a slot is the entry's position in order of
 * registration. Entries are only appended until a restart empties the whole table, so a slot found
 * earlier keeps its meaning until then. StartEngine has to run before lookups can find the
 * built-in names.
 */
#include "engine/eval.h"

#include "cpu/fp_mode.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

namespace morlaine {

EngineState Engine;

namespace {

// Start of a slot's cell in the key text.
const char *KeyCell(int32_t slot) {
    return Engine.VariableTable.Keys + static_cast<ptrdiff_t>(slot) * VariableKeyCell;
}

// The key of a name: its first 7 characters, padded with blanks, A-Z folded to a-z.
void MakeKey(std::string_view name, char (&key)[VariableKeyLength]) {
    for (int i = 0; i < VariableKeyLength; ++i) {
        char c = static_cast<size_t>(i) < name.size() ? name[static_cast<size_t>(i)] : ' ';
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        key[i] = c;
    }
}

// Duplicates are judged on the reduced key, so after "theta12a" a name "theta12b" is dropped
// silently, as both become "theta12". A full table is just as silent; callers can confirm with
// FindVariable.
void AddEntry(std::string_view name, double value, bool readOnly) {
    VariableTableData &table = Engine.VariableTable;
    if (table.Count >= VariableCapacity || FindVariable(name) >= 0) {
        return;
    }
    char key[VariableKeyLength];
    MakeKey(name, key);
    char *cell = table.Keys + static_cast<ptrdiff_t>(table.Count) * VariableKeyCell;
    std::memcpy(cell, key, VariableKeyLength);
    cell[VariableKeyLength] = ',';
    // The terminator lands on the first byte of the next cell, and the next entry overwrites it.
    // For the last slot, 31, it goes to index 31 * 8 + 8 = 256, the extra byte of Keys.
    cell[VariableKeyCell] = '\0';
    table.Values[table.Count] = value;
    table.ReadOnly[table.Count] = readOnly;
    ++table.Count;
}

bool ValidSlot(int32_t slot) {
    return slot >= 0 && slot < Engine.VariableTable.Count;
}

} // namespace

int32_t FindVariable(std::string_view name) {
    char key[VariableKeyLength];
    MakeKey(name, key);
    const VariableTableData &table = Engine.VariableTable;
    // Only the first Count cells are compared, as those beyond hold no entry.
    for (int32_t slot = 0; slot < table.Count; ++slot) {
        if (std::memcmp(KeyCell(slot), key, VariableKeyLength) == 0) {
            return slot;
        }
    }
    return -1;
}

void AddVariable(std::string_view name) {
    AddEntry(name, 0.0, false);
}

void AddConstant(std::string_view name, double value) {
    AddEntry(name, value, true);
}

bool VariableWritable(int32_t slot) {
    // The range test must come first, since it keeps a -1 from FindVariable from indexing
    // ReadOnly.
    return ValidSlot(slot) && !Engine.VariableTable.ReadOnly[slot];
}

void SetVariable(int32_t slot, double value) {
    if (VariableWritable(slot)) {
        Engine.VariableTable.Values[slot] = value;
    }
}

double VariableValue(int32_t slot) {
    return ValidSlot(slot) ? Engine.VariableTable.Values[slot] : std::nan("");
}

std::string_view VariableName(int32_t slot) {
    if (!ValidSlot(slot)) {
        return {};
    }
    // The result is a view into the global key text, not a copy, so a restart changes what it
    // shows.
    std::string_view key(KeyCell(slot), VariableKeyLength);
    const size_t last = key.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : key.substr(0, last + 1);
}

std::string_view StatusMessage(int32_t code) {
    switch (code) {
    case StatusUnexpectedEnd:
        return "Compilation: Fin inattendue.";
    case StatusOk:
        return "OK.";
    case StatusUnknownCharacter:
        return "Compilation: Caractere non reconnu.";
    case StatusOperatorError:
        return "Compilation: Erreur operateur.";
    case StatusUnknownIdentifier:
        return "Compilation: Identificateur inconnu.";
    case StatusBadNumber:
        return "Compilation: Erreur nombre mal forme.";
    case StatusCompileStack:
        return "Compilation: Erreur Pile.";
    case StatusPriority:
        return "Erreur de priorite.";
    case StatusEvalStack:
        return "Evaluation: Erreur pile.";
    case StatusUndefined:
        return "Evaluation: Fonction non definie.";
    default:
        return {};
    }
}

void StartEngine() {
    // The run's floating-point mode has its one owner here (cpu/fp_mode.h).
    cpu::SetFloatingPointMode();

    // Clearing first matters: on a restart the old entries would make every registration below a
    // duplicate, leaving old values in place.
    Engine = EngineState{};
    // The order must match the Slot constants in eval.h: x takes slot 0, w 6, then pi 7 and e 8.
    for (const char *name : {"x", "y", "z", "t", "u", "v", "w"}) {
        AddVariable(name);
    }
    AddConstant("pi", std::numbers::pi);
    AddConstant("e", std::exp(1.0));
}

} // namespace morlaine

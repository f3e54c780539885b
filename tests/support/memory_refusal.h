// Refusing one use of the grid-sized memory (cpu/memory.h) in a test, and the rows of a
// table of refused takes. The memory once had is kept for the life of the process, so a
// refusal shows only before the first take that succeeds: each row runs in a process of its
// own (ctest runs every case alone).
#pragma once

#include "cpu/memory.h"

#include <gtest/gtest.h>

#include <string>

namespace morlaine::test {

// A row of a table of refused takes: its name in the test's name, and the use refused.
struct Refusal {
    const char *Name;
    cpu::MemoryUse Use;
};

inline std::string RefusalName(const ::testing::TestParamInfo<Refusal> &row) {
    return row.param.Name;
}

namespace detail {
inline cpu::MemoryUse RefusedUse = cpu::MemoryUse::SamplerJob;
inline bool RefuseTheUse(cpu::MemoryUse use) {
    return use == RefusedUse;
}
} // namespace detail

// Until Grant: every take for `use` is refused, the others go to the system.
inline void RefuseOnly(cpu::MemoryUse use) {
    detail::RefusedUse = use;
    cpu::RefuseMemory(detail::RefuseTheUse);
}
inline void Grant() {
    cpu::RefuseMemory(nullptr);
}

} // namespace morlaine::test

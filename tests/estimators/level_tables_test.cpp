// Every slot of every family's kernel table at every level the build holds:
// none is null after resolution, a level's own entries are its own (from its
// own table, which its level's sources define in its namespace), and the
// others are those of the level it falls through to.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "estimators/mean/mean_kernels.h"
#include "estimators/median/median_kernels.h"
#include "platform/isa_level.h"
#include "platform/level_tables.h"
#include "estimators/fit/fit_kernels.h"

namespace lisselmark {
namespace {

// Every function pointer of a table, slot by slot, with its slot's name.
template <class Table>
std::vector<std::pair<std::string, const void*>> entries(const Table& table) {
    std::vector<std::pair<std::string, const void*>> all;
    forEachSlotPair(table, table, [&](const char* slot, const void* entry, const void*) { all.emplace_back(slot, entry); });
    return all;
}

template <class Table>
void checkFamily(const char* family, const Table& (*resolved)(IsaLevel), const Table* (*own)(IsaLevel)) {
    for (IsaLevel level : kAllIsaLevels) {
        if (!isaLevelBuilt(level)) continue;
        SCOPED_TRACE(std::string(family) + " at " + isaLevelName(level));
        const Table* mine = own(level);
        ASSERT_NE(mine, nullptr) << "a built level has a table of its own";
        EXPECT_EQ(mine->level, level);
        EXPECT_EQ(resolved(level).level, level) << "properties are the level's own";
        const auto table = entries(resolved(level));
        const auto ownEntries = entries(*mine);
        const auto below = entries(resolved(fallThroughLevel(level)));
        for (std::size_t n = 0; n < table.size(); ++n) {
            const std::string& slot = table[n].first;
            EXPECT_NE(table[n].second, nullptr) << slot;
            if (ownEntries[n].second != nullptr)
                EXPECT_EQ(table[n].second, ownEntries[n].second) << slot << " is the level's own";
            else
                EXPECT_EQ(table[n].second, below[n].second)
                    << slot << " falls through to " << isaLevelName(fallThroughLevel(level));
        }
        if (level == IsaLevel::Scalar) {
            for (const auto& entry : ownEntries) EXPECT_NE(entry.second, nullptr) << entry.first << ": scalar is whole";
        }
    }
}

TEST(LevelTables, EverySlotIsSetAndComesFromItsLevelOrTheOneBelow) {
    checkFamily<MeanKernels>("mean", &meanKernelsFor, &ownMeanKernels);
    checkFamily<MedianKernels>("median", &medianKernelsFor, &ownMedianKernels);
    checkFamily<FitKernels>("fit", &fitKernelsFor, &ownFitKernels);
}

}  // namespace
}  // namespace lisselmark

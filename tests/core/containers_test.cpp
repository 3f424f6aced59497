/*
 * Exercises the shared dynamic array, the hash map and the reference-counted handle, mainly where
 * ownership or limits are at stake. Array holders share one set of elements until Copy() or
 * Detach() separates them, whereas a copied map parts from its source once entries are added or
 * removed. Counts of a shared token show whether elements and objects are destroyed exactly when
 * their last owner goes.
 */
#include <limits>
#include <map>
#include <memory>

#include "core/KLOVDynamicArray.h"
#include "core/KLOVHandle.h"
#include "core/KLOVHashMap.h"
#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

using testing::ElementsAre;

TEST(DynamicArray, HoldersShareEditsAndOutliveEachOther) {
  auto source = std::make_unique<KLOVDynamicArray<int>>(2, 5);
  const KLOVDynamicArray<int> shared = *source;
  const KLOVDynamicArray<int> independent = source->Copy();
  KLOVDynamicArray<int> detached = *source;
  detached.Detach();

  (*source)[0] = 1;
  // Inserts the value 2 three times at index 1. The array grows from two to five elements, and the
  // other holder must see the new size and elements even after the source is gone.
  source->InsertAt(1, 2, 3);
  source.reset();
  EXPECT_THAT(shared.elements(), ElementsAre(1, 2, 2, 2, 5));
  EXPECT_THAT(independent.elements(), ElementsAre(5, 5));
  EXPECT_THAT(detached.elements(), ElementsAre(5, 5));
}

TEST(DynamicArray, MovesElementsProperlyAndTakesItsOwn) {
  // A short string points into itself, so moving its bytes would break it.
  KLOVDynamicArray<std::string> texts{"a", std::string(40, 'b')};
  // The arguments here and in the next two calls are elements of the array itself, so they must
  // survive the growth or shifting that the call causes. With B for the long string, the array
  // goes from a B a to B a B a and then B a a B a.
  texts.Add(texts[0]);
  texts.InsertAt(0, texts[1]);
  texts.InsertAt(2, texts[3]);
  texts.RemoveAt(0);
  texts.Reverse();
  EXPECT_THAT(texts.elements(), ElementsAre("a", std::string(40, 'b'), "a", "a"));
}

TEST(DynamicArray, DestroysEachElementOnce) {
  const auto token = std::make_shared<int>();
  {
    KLOVDynamicArray<std::shared_ptr<int>> array(3, token);
    array.Add(token);
    // Only two elements remain from index 2 on, so the count of 9 is cut to 2. Two elements and
    // the token itself then make three owners.
    array.RemoveAt(2, 9);
    EXPECT_EQ(token.use_count(), 3);
  }
  EXPECT_EQ(token.use_count(), 1);
}

TEST(DynamicArray, IndicesOutsideItTouchNothing) {
  KLOVDynamicArray<int> array(2, 7);
  for (const int index : {-1, 2}) {
    EXPECT_REPORTS(array[index] = 1);
    // The const access must give 0 although 1 has just been written through the same bad index.
    EXPECT_REPORTS(EXPECT_EQ(std::as_const(array)[index], 0));
    array.RemoveAt(index);
  }
  EXPECT_REPORTS(array.InsertAt(3, 1));
  EXPECT_THAT(array.elements(), ElementsAre(7, 7));
}

TEST(DynamicArray, RefusesToGrowPastTheLargestInt) {
  KLOVDynamicArray<char> array(2, 'a');
  // Added to the two elements present, both counts exceed the largest int, so the insertion must
  // be refused before anything changes.
  for (const int count : {std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max()}) {
    EXPECT_REPORTS(EXPECT_FALSE(array.InsertAt(1, 'b', count)));
  }
  EXPECT_TRUE(array.InsertAt(1, 'b', 0));
  EXPECT_THAT(array.elements(), ElementsAre('a', 'a'));
}

TEST(HashMap, SizesItsTableAndRefusesSizesBeyondTheInts) {
  const struct {
    int entries;
    int slots;
    bool reported;
  } cases[] = {{-4, 1, false},
               {0, 1, false},
               {3, 5, false},
               {12, 17, false},
               {1'610'612'736, 17, true},
               {std::numeric_limits<int>::max(), 17, true}};
  // The accepted sizes fit four thirds of the entries plus one: 3 gives 5 and 12 gives 17, and a
  // negative number counts as 0. For 1'610'612'736 entries four thirds is already 2'147'483'648,
  // one more than an int holds, so the table falls back to 17 slots with a report.
  for (const auto& [entries, slots, reported] : cases) {
    SCOPED_TRACE(entries);
    const ReportLog log;
    EXPECT_EQ((KLOVHashMap<std::uint64_t, int>(entries).Capacity()), slots);
    EXPECT_EQ(log.entries().size(), reported ? 1U : 0U);
  }
}

TEST(HashMap, PlacesAndGrowsAsPromised) {
  KLOVHashMap<std::uint64_t, int> map;
  for (const std::uint64_t key : {1, 12, 2, 0}) map.Add(key, 1);
  EXPECT_THAT((std::array{map.FindIndex(1), map.FindIndex(12), map.FindIndex(2), map.FindIndex(0), map.FindIndex(3)}),
              ElementsAre(14, 15, 8, 0, -1));
  // Adding a key that is present fails and keeps the old value.
  EXPECT_FALSE(map.Add(1, 2));
  EXPECT_EQ(*map.Find(1), 1);

  // Twelve entries still fit into 17 slots; the thirteenth doubles the table.
  for (std::uint64_t key = 100; map.Count() < 12; ++key) map.Add(key, 1);
  EXPECT_EQ(map.Capacity(), 17);
  map.Add(99, 1);
  EXPECT_EQ(map.Capacity(), 34);
  map.Clear();
  EXPECT_EQ(map.Capacity(), 17);
  EXPECT_EQ(map.Find(1), nullptr);
}

TEST(HashMap, AgreesWithAnOrderedMapUnderChurn) {
  constexpr int kKeys = 20;
  KLOVHashMap<int, int> map;
  std::map<int, int> expected;
  Random random;
  for (int step = 0; step < 4000; ++step) {
    const int key = static_cast<int>(random.uniform(0, kKeys));
    const bool add = random.uniform(0, 1) < 0.55;
    // Both sides tell whether anything changed: a repeated key is not added, and a missing one is
    // not removed.
    ASSERT_EQ(add ? map.Add(key, step) : map.Remove(key),
              add ? expected.emplace(key, step).second : expected.erase(key));
    ASSERT_EQ(map.Count(), std::ssize(expected));
    // As the counts agree, finding every expected key also rules out leftover ones.
    for (const auto& [present, value] : expected) ASSERT_THAT(map.Find(present), testing::Pointee(value));
  }
}

TEST(HashMap, ACopyThatChangesItsEntriesLeavesTheSourceWhole) {
  KLOVHashMap<int, int> source;
  source.Add(1, 10);
  KLOVHashMap<int, int> copy = source;
  *copy.Find(1) = 11;
  copy.Remove(1);
  copy.Add(2, 20);
  // The value written through the copy is seen here because it came before the copy's first change
  // of entries; the removal and the addition are not seen.
  EXPECT_THAT(source.Find(1), testing::Pointee(11));
  EXPECT_EQ(source.Find(2), nullptr);
}

struct Link : KLOVReferenceCount {
  std::shared_ptr<int> token;
  KLOVHandle<Link> next;
};

TEST(Handle, KeepsItsObjectAliveEvenWhenAssignedFromWithinIt) {
  const auto token = std::make_shared<int>();
  KLOVHandle<Link> link = new Link;
  link->next = new Link;
  link->token = link->next->token = token;
  EXPECT_EQ(Link(*link).GetReferenceCount(), 0);

  // The handle on the right lives inside the object that this assignment releases. The next object
  // must be secured before the old one is destroyed, or it would die with it.
  link = link->next;
  EXPECT_EQ(token.use_count(), 2);
  link = link->next;
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_FALSE(link.IsValid());
}

}  // namespace
}  // namespace klov::test

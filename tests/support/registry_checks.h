#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "curves/KLOVCurve.h"
#include "curves/KLOVLine.h"
#include "support/threads.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_surface.h"

namespace klov::test {

// The three registries, each reached through the same names:
//
//     Shared                the class that `Create` hands out
//     Base                  a handle on its base
//     newBase()             a base that nothing else holds
//     create(base), get(id)
//     letGo(base)           what holds the shared object besides the caller lets go (a native map); here nothing
//     empty()               forgets every entry

struct CurvesInSpace {
  using Shared = KLOVCurve3D;
  using Base = KLOVBaseCurve3DHandle;
  static Base newBase() { return new KLOVLine3D({1, 0, 0}, {0, 0, 2}); }
  static Shared* create(const Base& base) { return KLOVCurve3D::Create(base, nullptr); }
  static Shared* get(std::uint64_t id) { return KLOVCurve3D::Get(id); }
  static void letGo(const Base&) {}
  static void empty() { KLOVCurve3D::ReleaseIdToCurveMap(); }
};

struct CurvesInThePlane {
  using Shared = KLOVCurve2D;
  using Base = KLOVBaseCurve2DHandle;
  static Base newBase() { return new KLOVLine2D({1, 0}, {0, 2}); }
  static Shared* create(const Base& base) { return KLOVCurve2D::Create(base, {}); }
  static Shared* get(std::uint64_t id) { return KLOVCurve2D::Get(id); }
  static void letGo(const Base&) {}
  static void empty() { KLOVCurve2D::ReleaseIdToPCurveMap(); }
};

struct Faces {
  using Shared = Gk_Surface3;
  using Base = Gk_BaseSurface3Handle;
  static Base newBase() { return new Gk_Plane3({0, 0, 0}, {0, 0, 1}); }
  static Shared* create(const Base& base) { return Gk_Surface3::Create(base, true, {}); }
  static Shared* get(std::uint64_t id) { return Gk_Surface3::Get(id); }
  static void letGo(const Base&) {}
  static void empty() { Gk_Surface3::ReleaseIdToSurfaceMap(); }
};

/// How many of the shared objects over some bases are still registered, and how many still live.
struct Survivors {
  int registered = 0;
  int alive = 0;
};

/// A shared object holds its base, so it is gone once the base's count is back to the one reference of `bases`.
template <class Kind>
Survivors survivorsOver(const std::vector<typename Kind::Base>& bases) {
  Survivors survivors;
  for (const typename Kind::Base& base : bases) {
    survivors.registered += Kind::get(base->GetPersistentIdentifier()) != nullptr;
    survivors.alive += base->GetReferenceCount() != 1;
  }
  return survivors;
}

/// Whatever way a caller takes the results of `Create` into handles, each shared object is freed and unregistered once
/// its last handle lets go.
template <class Kind>
void expectFreedAfterTheLastHandle() {
  using Shared = typename Kind::Shared;
  using Handle = KLOVHandle<Shared>;
  using Base = typename Kind::Base;
  using Bases = std::vector<Base>;

  struct Pattern {
    const char* name;
    std::function<void(const Bases&)> use;
  };
  const Pattern patterns[] = {
      {"asked twice whether it is registered, kept once",
       [](const Bases& bases) {
         for (const Base& base : bases) {
           Shared* const created = Kind::create(base);
           ASSERT_EQ(Kind::create(base), created);
           const Handle kept = created;
         }
       }},
      {"all created before any is kept",
       [](const Bases& bases) {
         std::vector<Shared*> created;
         for (const Base& base : bases) created.push_back(Kind::create(base));
         const std::vector<Handle> kept(created.begin(), created.end());
       }},
      {"created on another thread than the one that keeps it",
       [](const Bases& bases) {
         std::vector<Shared*> created;
         std::jthread([&] {
           for (const Base& base : bases) created.push_back(Kind::create(base));
         }).join();
         const std::vector<Handle> kept(created.begin(), created.end());
       }},
      {"compared with a handle and not kept",
       [](const Bases& bases) {
         for (const Base& base : bases) {
           const Handle kept = Kind::create(base);
           ASSERT_EQ(Kind::create(base), kept.get());
         }
       }},
  };

  for (const Pattern& pattern : patterns) {
    SCOPED_TRACE(pattern.name);
    Bases bases;
    for (int i = 0; i < 40; ++i) bases.push_back(Kind::newBase());
    pattern.use(bases);
    for (const Base& base : bases) Kind::letGo(base);
    const Survivors survivors = survivorsOver<Kind>(bases);
    EXPECT_EQ(survivors.registered, 0);
    EXPECT_EQ(survivors.alive, 0);
  }
}

/// Eight threads that ask at once for the shared object of one base all get the same, which goes with their handles.
template <class Kind>
void expectOneObjectForOneBaseOnEightThreads() {
  const std::vector<typename Kind::Base> base{Kind::newBase()};
  std::array<KLOVHandle<typename Kind::Shared>, 8> shared;
  onEightThreads([&](int thread) { shared[thread] = Kind::create(base[0]); });
  for (const auto& handle : shared) EXPECT_EQ(handle.get(), shared[0].get());
  EXPECT_NE(shared[0].get(), nullptr);
  shared = {};
  const Survivors survivors = survivorsOver<Kind>(base);
  EXPECT_EQ(survivors.registered, 0);
  EXPECT_EQ(survivors.alive, 0);
}

/// Seven threads create, look up and release shared objects of their own while an eighth keeps emptying the registry.
/// Each thread finds its own object, or nothing once an emptying has forgotten it, and every object is freed.
template <class Kind>
void expectServesThreadsWhileEmptied() {
  using Handle = KLOVHandle<typename Kind::Shared>;
  constexpr int kRounds = 300;
  std::array<std::vector<typename Kind::Base>, 8> bases;
  std::atomic<int> working = 7;
  onEightThreads([&](int thread) {
    if (thread == 0) {
      while (working.load() > 0) Kind::empty();
      return;
    }
    for (int round = 0; round < kRounds; ++round) {
      const typename Kind::Base& base = bases[thread].emplace_back(Kind::newBase());
      const Handle shared = Kind::create(base);
      const auto* const found = Kind::get(base->GetPersistentIdentifier());
      EXPECT_TRUE(found == nullptr || found == shared.get());
    }
    --working;
  });
  for (int thread = 1; thread < 8; ++thread) {
    ASSERT_EQ(bases[thread].size(), static_cast<std::size_t>(kRounds));
    const Survivors survivors = survivorsOver<Kind>(bases[thread]);
    EXPECT_EQ(survivors.registered, 0);
    EXPECT_EQ(survivors.alive, 0);
  }
}

}  // namespace klov::test

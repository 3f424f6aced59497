#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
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
//     Concrete              the class of the bases that `newBase` makes
//     newBase<Of>()         a base of class `Of` (by default `Concrete`) that nothing else holds
//     create(base), createHandle(base), get(id)
//     letGo(base)           what holds the shared object besides the caller lets go (a native map); here nothing
//     empty()               forgets every entry

struct CurvesInSpace {
  using Shared = KLOVCurve3D;
  using Base = KLOVBaseCurve3DHandle;
  using Concrete = KLOVLine3D;
  template <class Of = Concrete>
  static Base newBase() {
    return new Of(KLOVPoint3D(1, 0, 0), KLOVPoint3D(0, 0, 2));
  }
  static Shared* create(const Base& base) { return KLOVCurve3D::Create(base, nullptr); }
  static KLOVCurve3DHandle createHandle(const Base& base) { return KLOVCurve3D::CreateHandle(base, nullptr); }
  static Shared* get(std::uint64_t id) { return KLOVCurve3D::Get(id); }
  static void letGo(const Base&) {}
  static void empty() { KLOVCurve3D::ReleaseIdToCurveMap(); }
};

struct CurvesInThePlane {
  using Shared = KLOVCurve2D;
  using Base = KLOVBaseCurve2DHandle;
  using Concrete = KLOVLine2D;
  template <class Of = Concrete>
  static Base newBase() {
    return new Of(KLOVPoint2D(1, 0), KLOVPoint2D(0, 2));
  }
  static Shared* create(const Base& base) { return KLOVCurve2D::Create(base, {}); }
  static KLOVCurve2DHandle createHandle(const Base& base) { return KLOVCurve2D::CreateHandle(base, {}); }
  static Shared* get(std::uint64_t id) { return KLOVCurve2D::Get(id); }
  static void letGo(const Base&) {}
  static void empty() { KLOVCurve2D::ReleaseIdToPCurveMap(); }
};

struct Faces {
  using Shared = Gk_Surface3;
  using Base = Gk_BaseSurface3Handle;
  using Concrete = Gk_Plane3;
  template <class Of = Concrete>
  static Base newBase() {
    return new Of(KLOVPoint3D(0, 0, 0), KLOVPoint3D(0, 0, 1));
  }
  static Shared* create(const Base& base) { return Gk_Surface3::Create(base, true, {}); }
  static Gk_Surface3Handle createHandle(const Base& base) { return Gk_Surface3::CreateHandle(base, true, {}); }
  static Shared* get(std::uint64_t id) { return Gk_Surface3::Get(id); }
  static void letGo(const Base&) {}
  static void empty() { Gk_Surface3::ReleaseIdToSurfaceMap(); }
};

/// Which of the objects written to a native map under one identifier it keeps.
enum class Keeps { First, Last };

/// A base that keeps its shared object in a map of its own, under a lock of its own, as a base of another system may.
template <class Concrete, class Handle, Keeps keeps = Keeps::First>
class WithItsOwnMap : public Concrete {
 public:
  using Concrete::Concrete;

  bool IsMappingHandledByNativeSystem() const override { return true; }
  bool AddToNativeMap(std::uint64_t id, Handle object) const override {
    Handle replaced;  // dies after the lock is free
    const std::lock_guard lock(_mutex);
    if (keeps == Keeps::First) return _map.emplace(id, object).second;
    Handle& slot = _map[id];
    replaced = slot;
    slot = object;
    return true;
  }
  bool RemoveFromNativeMap(std::uint64_t id) const override {
    Handle leaving;  // dies after the lock is free
    const std::lock_guard lock(_mutex);
    const auto found = _map.find(id);
    if (found == _map.end()) return false;
    leaving = found->second;
    _map.erase(found);
    return true;
  }
  bool GetFromNativeMap(std::uint64_t id, Handle& object) const override {
    const std::lock_guard lock(_mutex);
    const auto found = _map.find(id);
    if (found == _map.end()) return false;
    object = found->second;
    return true;
  }

 private:
  mutable std::mutex _mutex;
  mutable std::map<std::uint64_t, Handle> _map;
};

struct CurvesInTheirBasesMaps : CurvesInSpace {
  static Base newBase() { return CurvesInSpace::newBase<WithItsOwnMap<KLOVLine3D, Base>>(); }
  static void letGo(const Base& base) { base->RemoveFromNativeMap(base->GetPersistentIdentifier()); }
};

struct FacesInTheirBasesMaps : Faces {
  static Base newBase() { return Faces::newBase<WithItsOwnMap<Gk_Plane3, Base>>(); }
  static void letGo(const Base& base) { base->RemoveFromNativeMap(base->GetPersistentIdentifier()); }
};

struct CurvesInMapsThatKeepTheLast : CurvesInTheirBasesMaps {
  static Base newBase() { return CurvesInSpace::newBase<WithItsOwnMap<KLOVLine3D, Base, Keeps::Last>>(); }
};

struct FacesInMapsThatKeepTheLast : FacesInTheirBasesMaps {
  static Base newBase() { return Faces::newBase<WithItsOwnMap<Gk_Plane3, Base, Keeps::Last>>(); }
};

/// A base whose persistent identifier changes when its holder says so.
template <class Concrete>
class Renamable : public Concrete {
 public:
  using Concrete::Concrete;
  std::uint64_t GetPersistentIdentifier() const override {
    return _id != 0 ? _id : Concrete::GetPersistentIdentifier();
  }
  void rename(std::uint64_t id) { _id = id; }

 private:
  std::uint64_t _id = 0;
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

/// Every shared object over `bases` has left its registry and died.
template <class Kind>
void expectNoneSurvive(const std::vector<typename Kind::Base>& bases) {
  const Survivors survivors = survivorsOver<Kind>(bases);
  EXPECT_EQ(survivors.registered, 0);
  EXPECT_EQ(survivors.alive, 0);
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
      {"taken into a handle by CreateHandle",
       [](const Bases& bases) {
         for (const Base& base : bases) {
           const Handle kept = Kind::createHandle(base);
           ASSERT_EQ(Kind::create(base), kept.get());
         }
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
    expectNoneSurvive<Kind>(bases);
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
  Kind::letGo(base[0]);
  expectNoneSurvive<Kind>(base);
}

/// `Create` hands out a new shared object with no reference and a found one with its count as it stands, while
/// `CreateHandle` holds one reference more.
template <class Kind>
void expectCreateToLeaveTheCountAlone() {
  const std::vector<typename Kind::Base> base{Kind::newBase()};
  typename Kind::Shared* const created = Kind::create(base[0]);
  EXPECT_EQ(created->GetReferenceCount(), 0);
  {
    const KLOVHandle<typename Kind::Shared> held = Kind::createHandle(base[0]);
    EXPECT_EQ(held.get(), created);
    EXPECT_EQ(Kind::create(base[0]), created);
    EXPECT_EQ(created->GetReferenceCount(), 1);
  }
  expectNoneSurvive<Kind>(base);
}

/// A shared object leaves its registry under the identifier that its base had when it was registered, though the base
/// answers with another one by the time the object dies.
template <class Kind>
void expectTheEntryToLeaveUnderItsFirstIdentifier() {
  using Renamed = Renamable<typename Kind::Concrete>;
  const std::vector<typename Kind::Base> base{Kind::template newBase<Renamed>()};
  const std::uint64_t first = base[0]->GetPersistentIdentifier();
  KLOVHandle<typename Kind::Shared> shared = Kind::createHandle(base[0]);
  static_cast<Renamed&>(*base[0]).rename(first + 1);
  EXPECT_EQ(Kind::get(first), shared.get());
  shared = nullptr;
  EXPECT_EQ(Kind::get(first), nullptr);
  expectNoneSurvive<Kind>(base);
}

/// Two threads that share a base keep taking its shared object into a handle and letting it go, so that one often
/// asks for it while the other drops what was its last handle. Each gets the registered object, alive, and nothing
/// outlives them.
template <class Kind>
void expectHandlesForOneBaseOnTwoThreadsThatComeAndGo() {
  constexpr int kRounds = 20000;
  const std::vector<typename Kind::Base> base{Kind::newBase()};
  const std::uint64_t id = base[0]->GetPersistentIdentifier();
  onThreads(2, [&](int) {
    for (int round = 0; round < kRounds; ++round) {
      const KLOVHandle<typename Kind::Shared> shared = Kind::createHandle(base[0]);
      ASSERT_EQ(Kind::get(id), shared.get());
      ASSERT_EQ(shared->GetPersistentIdentifier(), id);
    }
  });
  expectNoneSurvive<Kind>(base);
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
    expectNoneSurvive<Kind>(bases[thread]);
  }
}

}  // namespace klov::test

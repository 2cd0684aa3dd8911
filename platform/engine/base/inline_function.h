/*
 * Erases the callable's type behind a raw byte buffer and a pointer to a static table of three
 * functions: call, move and destroy. The constructor chooses between an inline and a heap table
 * from the type it is given, and from then on calls, moves and Reset go through that table without
 * knowing the type. A null table pointer marks the empty state, so whoever takes over or destroys
 * the callable clears it first.
 */
#pragma once
// InlineFunction<R(Args...), N>: a move-only callable that keeps a callable of
// up to N bytes (and ordinary alignment) inside itself, so handing a small
// closure over allocates nothing; a bigger one goes to the heap. Move-only, so
// it also holds closures that own what they capture (a coroutine frame, a
// rented block) and cannot be copied.

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, std::size_t N = 48>
class InlineFunction;

template <class R, class... Args, std::size_t N>
class InlineFunction<R(Args...), N> {
 public:
  InlineFunction() noexcept = default;
  InlineFunction(std::nullptr_t) noexcept {}

  // The first condition keeps this template from competing with the move constructor when the
  // argument is itself an InlineFunction of this type.
  template <class F, class D = std::decay_t<F>>
    requires(!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, Args...>)
  InlineFunction(F&& f) {  // NOLINT: implicit like std::function
    // A null pointer or an empty std::function leaves this object empty, so operator bool reports
    // it instead of a wrapper around nothing looking callable.
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> || IsStdFunction<D>::value) {
      if (!f) return;
    }
    if constexpr (kFitsInline<D>) {
      ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
      ops_ = &InlineOps<D>::kOps;
    } else {
      *reinterpret_cast<D**>(storage_) = new D(std::forward<F>(f));
      ops_ = &HeapOps<D>::kOps;
    }
  }

  InlineFunction(InlineFunction&& other) noexcept { MoveFrom(other); }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    // Without this test a self-move would destroy the callable in Reset before moving it.
    if (this != &other) {
      Reset();
      MoveFrom(other);
    }
    return *this;
  }
  InlineFunction& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { Reset(); }

  explicit operator bool() const noexcept { return ops_ != nullptr; }
  // Needs a non-empty object: ops_ is followed without a check.
  R operator()(Args... args) { return ops_->call(storage_, std::forward<Args>(args)...); }

  void Reset() noexcept {
    if (ops_) {
      // Cleared before the destroy call, so a destructor that gets back to this object finds it
      // empty and cannot destroy the callable twice.
      const Ops* ops = std::exchange(ops_, nullptr);
      ops->destroy(storage_);
    }
  }

 private:
  template <class T>
  struct IsStdFunction : std::false_type {};
  template <class S>
  struct IsStdFunction<std::function<S>> : std::true_type {};

  // Move is noexcept, so a type whose move may throw goes to the heap, where just its pointer
  // moves. With N = 48, a 48-byte closure fits and a 56-byte one does not.
  template <class D>
  static constexpr bool kFitsInline = sizeof(D) <= N && alignof(D) <= alignof(std::max_align_t) &&
                                      std::is_nothrow_move_constructible_v<D>;

  struct Ops {
    R (*call)(void* storage, Args&&... args);
    void (*move)(void* from, void* to) noexcept;  // move-constructs into `to`, destroys `from`
    void (*destroy)(void* storage) noexcept;
  };

  template <class D>
  struct InlineOps {
    static D* Get(void* s) { return std::launder(static_cast<D*>(s)); }
    static R Call(void* s, Args&&... args) { return std::invoke(*Get(s), std::forward<Args>(args)...); }
    static void Move(void* from, void* to) noexcept {
      ::new (to) D(std::move(*Get(from)));
      Get(from)->~D();
    }
    static void Destroy(void* s) noexcept { Get(s)->~D(); }
    static constexpr Ops kOps{&Call, &Move, &Destroy};
  };

  template <class D>
  struct HeapOps {
    static D*& Get(void* s) { return *static_cast<D**>(s); }
    static R Call(void* s, Args&&... args) { return std::invoke(*Get(s), std::forward<Args>(args)...); }
    // Hands over the pointer and leaves the heap object where it is; MoveFrom has already cleared
    // the source's ops_, so it is deleted once.
    static void Move(void* from, void* to) noexcept { *static_cast<D**>(to) = Get(from); }
    static void Destroy(void* s) noexcept { delete Get(s); }
    static constexpr Ops kOps{&Call, &Move, &Destroy};
  };

  // Expects this object to be empty, since whatever storage_ holds is overwritten undestroyed;
  // move assignment calls Reset first.
  void MoveFrom(InlineFunction& other) noexcept {
    if (other.ops_) {
      ops_ = std::exchange(other.ops_, nullptr);
      ops_->move(other.storage_, storage_);
    }
  }

  // Never smaller than a pointer, because HeapOps keeps its D* here even when N is, say, 1.
  alignas(std::max_align_t) unsigned char storage_[N < sizeof(void*) ? sizeof(void*) : N];
  const Ops* ops_ = nullptr;
};

}  // namespace engine

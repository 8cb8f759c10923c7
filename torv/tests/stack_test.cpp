/*
 * Checks a stack with snapshots: snapshot marks the current items, and restore goes back to the
 * latest mark and drops it. The tests read the fields items, popped and snapshots directly. popped
 * keeps removed items that a restore may need, so it has to be empty once the outermost snapshot
 * is restored.
 */
#include <torv/stack.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace torv {
namespace {

using Items = std::vector<int>;

Stack<int> stack_of(const Items& items) {
    Stack<int> stack;
    for (int item : items) stack.push(item);
    return stack;
}

TEST(Stack, PushAndPop) {
    Stack<int> stack = stack_of({1, 2});
    EXPECT_EQ(stack.pop(), 2);
    EXPECT_EQ(stack.pop(), 1);
    EXPECT_EQ(stack.pop(), std::nullopt);
    EXPECT_TRUE(stack.popped.empty());  // nothing to keep without a snapshot
}

TEST(Stack, RestoreWithoutSnapshotEmptiesTheStack) {
    Stack<int> stack = stack_of({1, 2, 3});
    stack.restore();
    EXPECT_TRUE(stack.items.empty());
}

// Each case changes the stack [1, 2, 3] after a snapshot; restore must bring it back.
struct RestoreCase {
    const char* name;
    std::function<void(Stack<int>&)> change;
};

TEST(Stack, RestoreUndoesPushAndPop) {
    const std::vector<RestoreCase> cases = {
        {"nothing", [](Stack<int>&) {}},
        {"push", [](Stack<int>& s) { s.push(4); s.push(5); }},
        {"pop one", [](Stack<int>& s) { static_cast<void>(s.pop()); }},
        {"pop all and more", [](Stack<int>& s) { for (int i = 0; i < 4; ++i) static_cast<void>(s.pop()); }},
        {"pop then push", [](Stack<int>& s) {
             // Goes down to [1] and up to [1, 7, 8, 9]; cutting back to three items would leave
             // [1, 7, 8], so the popped 2 and 3 must be put back.
             static_cast<void>(s.pop());
             static_cast<void>(s.pop());
             s.push(7);
             s.push(8);
             s.push(9);
         }},
        {"push then pop below", [](Stack<int>& s) {
             // The 4 came after the snapshot, so although it was popped it must not return.
             s.push(4);
             for (int i = 0; i < 3; ++i) static_cast<void>(s.pop());
             s.push(6);
         }},
        {"nested snapshot restored", [](Stack<int>& s) {
             static_cast<void>(s.pop());
             s.snapshot();
             static_cast<void>(s.pop());
             s.push(5);
             s.restore();
             // The inner snapshot was taken at [1, 2]. The 3 popped before it still belongs to the
             // outer one.
             EXPECT_EQ(s.items, (Items{1, 2}));
             static_cast<void>(s.pop());
         }},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stack<int> stack = stack_of({1, 2, 3});
        stack.snapshot();
        c.change(stack);
        stack.restore();
        EXPECT_EQ(stack.items, (Items{1, 2, 3}));
        EXPECT_TRUE(stack.popped.empty());
        EXPECT_TRUE(stack.snapshots.empty());
    }
}

TEST(Stack, InnerRestoreKeepsTheOuterSnapshotIntact) {
    Stack<std::string> stack;
    stack.push("a");
    stack.push("b");
    stack.snapshot();
    static_cast<void>(stack.pop());
    stack.snapshot();
    static_cast<void>(stack.pop());
    stack.restore();
    // The inner restore brings back "a" alone; "b" has to wait for the outer restore.
    EXPECT_EQ(stack.items, std::vector<std::string>{"a"});
    stack.push("c");
    stack.restore();
    EXPECT_EQ(stack.items, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(stack.popped.empty());
}

}  // namespace
}  // namespace torv

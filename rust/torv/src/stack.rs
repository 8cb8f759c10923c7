//! The match stack, whose snapshots can be restored.

/// A stack whose snapshots can be restored.
///
/// While a snapshot is open, the entries popped from below what it has left untouched are kept
/// aside, so that [`restore`](Stack::restore) can put them back; every change of the entries
/// goes through [`push`](Stack::push) and [`pop`](Stack::pop), which keep that record.
#[derive(Clone, Debug)]
pub struct Stack<T: Clone> {
    items: Vec<T>,
    /// Entries removed while a snapshot was open, still needed to restore it; the entries kept
    /// for one snapshot lie above those of the snapshots opened before it, each run in the
    /// order of removal.
    popped: Vec<T>,
    snapshots: Vec<Snapshot>,
}

#[derive(Clone, Copy, Debug)]
struct Snapshot {
    /// The number of entries when the snapshot was taken.
    length: usize,
    /// How many bottom entries are untouched since then.
    kept: usize,
}

impl<T: Clone> Stack<T> {
    /// An empty stack without snapshots.
    pub fn new() -> Stack<T> {
        Stack { items: Vec::new(), popped: Vec::new(), snapshots: Vec::new() }
    }

    /// Whether the stack has no entries.
    pub fn is_empty(&self) -> bool {
        self.items.is_empty()
    }

    /// The number of entries.
    pub fn len(&self) -> usize {
        self.items.len()
    }

    /// The top entry.
    pub fn peek(&self) -> Option<&T> {
        self.items.last()
    }

    /// The entries, bottom first.
    pub fn as_slice(&self) -> &[T] {
        &self.items
    }

    /// Puts `item` on top.
    pub fn push(&mut self, item: T) {
        self.items.push(item);
    }

    /// Removes and returns the top entry; nothing on an empty stack.
    pub fn pop(&mut self) -> Option<T> {
        let top = self.items.pop()?;
        // Only the innermost snapshot needs the entry: snapshots are restored innermost first,
        // and restoring it gives back the entries that the outer ones expect.
        if let Some(last) = self.snapshots.last_mut() {
            if self.items.len() < last.kept {
                last.kept = self.items.len();
                self.popped.push(top.clone());
            }
        }
        Some(top)
    }

    /// Opens a snapshot of the entries.
    #[inline]
    pub fn snapshot(&mut self) {
        self.snapshots.push(Snapshot { length: self.items.len(), kept: self.items.len() });
    }

    /// Brings the entries back to the last open snapshot and closes it; without one, empties
    /// the stack.
    #[inline]
    pub fn restore(&mut self) {
        let Some(last) = self.snapshots.pop() else {
            self.items.clear();
            return;
        };
        // Mostly nothing has changed since the snapshot.
        if self.items.len() != last.kept || last.length != last.kept {
            self.items.truncate(last.kept);
            let from = self.popped.len() - (last.length - last.kept);
            self.items.extend(self.popped.drain(from..).rev());
        }
    }

    /// Closes the last open snapshot and keeps the entries as they are; the snapshot before it
    /// (if any) still restores what it saw.
    #[inline]
    pub fn clear_snapshot(&mut self) {
        let Some(last) = self.snapshots.pop() else {
            return;
        };
        let kept_for_last = self.popped.len() - (last.length - last.kept);
        match self.snapshots.last_mut() {
            // Of the entries popped under the closed snapshot, the outer one needs those that it
            // had left untouched itself: the ones from below its own untouched bottom, which
            // were removed last.
            Some(outer) if last.kept < outer.kept => {
                let needed = outer.kept - last.kept;
                self.popped.drain(kept_for_last..self.popped.len() - needed);
                outer.kept = last.kept;
            }
            _ => self.popped.truncate(kept_for_last),
        }
    }
}

impl<T: Clone> Default for Stack<T> {
    fn default() -> Self {
        Stack::new()
    }
}

#[cfg(test)]
mod tests {
    use super::Stack;

    #[test]
    fn restores_agree_with_copies_taken_at_every_snapshot() {
        // The model keeps a whole copy of the entries per snapshot.
        let mut seed = 0x5eed_u64;
        let mut next = |bound: u64| {
            seed = seed.wrapping_add(0x9e37_79b9_7f4a_7c15);
            let mut z = seed;
            z = (z ^ (z >> 30)).wrapping_mul(0xbf58_476d_1ce4_e5b9);
            z = (z ^ (z >> 27)).wrapping_mul(0x94d0_49bb_1331_11eb);
            (z ^ (z >> 31)) % bound
        };
        for _ in 0..200 {
            let mut stack = Stack::new();
            let mut items: Vec<u64> = Vec::new();
            let mut copies: Vec<Vec<u64>> = Vec::new();
            for step in 0..60 {
                match next(6) {
                    0 | 1 => {
                        stack.push(step);
                        items.push(step);
                    }
                    2 => assert_eq!(stack.pop(), items.pop()),
                    3 => {
                        stack.snapshot();
                        copies.push(items.clone());
                    }
                    4 => {
                        stack.restore();
                        items = copies.pop().unwrap_or_default();
                    }
                    _ => {
                        stack.clear_snapshot();
                        copies.pop();
                    }
                }
                assert_eq!(stack.as_slice(), &items[..]);
            }
            while let Some(copy) = copies.pop() {
                stack.restore();
                assert_eq!(stack.as_slice(), &copy[..]);
            }
            assert!(stack.popped.is_empty());
        }
    }

    #[test]
    fn a_restore_without_a_snapshot_empties_the_stack() {
        let mut stack = Stack::new();
        stack.push('a');
        stack.restore();
        assert!(stack.is_empty());
    }
}

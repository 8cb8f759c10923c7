//! Turns the Unicode character data into the tables of the `unicode` module: one sorted list of
//! code point ranges per property name, and the simple case folding that `match_insensitive`
//! compares by.
//!
//! The names are the ones the C++ runtime lists (torv/include/torv/unicode.hpp), so that both
//! runtimes know the same built-in rules. The data comes from the folder named by the
//! environment variable `TORV_UNICODE_DATA`, by default `/usr/share/unicode`, where Debian's
//! package `unicode-data` puts it.

use std::collections::BTreeMap;
use std::env;
use std::fmt::Write as _;
use std::fs;
use std::path::{Path, PathBuf};

const DEFAULT_DATA_DIR: &str = "/usr/share/unicode";
const NAMES_HEADER: &str = "../../torv/include/torv/unicode.hpp";

type Ranges = Vec<(u32, u32)>;

fn main() {
    let manifest_dir = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    let header = manifest_dir.join(NAMES_HEADER);
    let data_dir = env::var_os("TORV_UNICODE_DATA")
        .map(PathBuf::from)
        .unwrap_or_else(|| PathBuf::from(DEFAULT_DATA_DIR));
    println!("cargo:rerun-if-env-changed=TORV_UNICODE_DATA");
    println!("cargo:rerun-if-changed={}", header.display());
    println!("cargo:rerun-if-changed=build.rs");

    let header_text = read(&header, "the list of Unicode property names of the C++ runtime");
    let data = UnicodeData::read(&data_dir);
    let mut out = String::new();
    for (list, kind) in [
        ("BINARY_PROPERTY_NAMES", Kind::Binary),
        ("CATEGORY_PROPERTY_NAMES", Kind::Category),
        ("SCRIPT_PROPERTY_NAMES", Kind::Script),
    ] {
        for name in names_of(&header_text, list) {
            let (property, ranges) = data.lookup(kind, &name).unwrap_or_else(|| {
                fail(&format!(
                    "the Unicode data in {} has no {} named like {name}",
                    data_dir.display(),
                    kind.describe()
                ))
            });
            write_predicate(&mut out, &name, &kind.doc(&property), &ranges);
        }
    }
    write_table(&mut out, "pub(crate) static CASE_FOLDING", &data.case_folding);
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR"));
    fs::write(out_dir.join("unicode_tables.rs"), out).expect("the build folder is writable");
}

#[derive(Clone, Copy)]
enum Kind {
    Binary,
    Category,
    Script,
}

impl Kind {
    fn describe(self) -> &'static str {
        match self {
            Kind::Binary => "binary property",
            Kind::Category => "general category",
            Kind::Script => "script",
        }
    }

    fn doc(self, property: &str) -> String {
        match self {
            Kind::Binary => format!("Whether `c` has the binary property {property}."),
            Kind::Category => format!("Whether `c` is in the general category {property}."),
            Kind::Script => format!("Whether `c` belongs to the script {property}."),
        }
    }
}

/// The properties of the data files, each under its name as the files write it.
struct UnicodeData {
    binary: BTreeMap<String, Ranges>,
    categories: BTreeMap<String, Ranges>,
    scripts: BTreeMap<String, Ranges>,
    case_folding: Ranges,
}

impl UnicodeData {
    fn read(dir: &Path) -> UnicodeData {
        let file = |name: &str| read(&dir.join(name), "a Unicode data file");
        let mut binary = BTreeMap::new();
        for name in ["PropList.txt", "DerivedCoreProperties.txt", "emoji/emoji-data.txt"] {
            collect_ranges(&file(name), &mut binary);
        }
        let mut scripts = BTreeMap::new();
        collect_ranges(&file("Scripts.txt"), &mut scripts);

        // Categories by their long names: the single ones from the data, the groups as the
        // union of their members.
        let mut by_short_name = BTreeMap::new();
        collect_ranges(&file("extracted/DerivedGeneralCategory.txt"), &mut by_short_name);
        let mut categories = BTreeMap::new();
        for line in file("PropertyValueAliases.txt").lines() {
            let (fields, comment) = line.split_once('#').unwrap_or((line, ""));
            let fields: Vec<&str> = fields.split(';').map(str::trim).collect();
            if fields.len() < 3 || fields[0] != "gc" {
                continue;
            }
            let members: Vec<&str> = if comment.contains('|') {
                comment.split('|').map(str::trim).collect()
            } else {
                vec![fields[1]]
            };
            let mut ranges = Ranges::new();
            for member in members {
                ranges.extend(by_short_name.get(member).into_iter().flatten().copied());
            }
            categories.insert(format!("{} ({})", fields[2], fields[1]), normalized(ranges));
        }

        // Simple case folding: the common and the simple mappings, each to one code point.
        let mut case_folding = Ranges::new();
        for line in file("CaseFolding.txt").lines() {
            let fields: Vec<&str> = line.split(';').map(str::trim).collect();
            if fields.len() >= 3 && (fields[1] == "C" || fields[1] == "S") {
                case_folding.push((hex(fields[0]), hex(fields[2])));
            }
        }
        case_folding.sort_unstable();

        UnicodeData { binary, categories, scripts, case_folding }
    }

    /// The property that `name` (upper case, words joined by underscores) stands for, and its
    /// ranges.
    fn lookup(&self, kind: Kind, name: &str) -> Option<(String, Ranges)> {
        let map = match kind {
            Kind::Binary => &self.binary,
            Kind::Category => &self.categories,
            Kind::Script => &self.scripts,
        };
        map.iter().find_map(|(property, ranges)| {
            let long_name = property.split(" (").next().unwrap_or(property);
            (long_name.to_ascii_uppercase() == name).then(|| (property.clone(), ranges.clone()))
        })
    }
}

fn fail(message: &str) -> ! {
    panic!(
        "{message}\n\ntorv builds its Unicode tables from the data of Debian's package unicode-data \
         (version 15): install it (apt-get install unicode-data), or set TORV_UNICODE_DATA to a \
         folder that holds the same files (PropList.txt, DerivedCoreProperties.txt, \
         emoji/emoji-data.txt, extracted/DerivedGeneralCategory.txt, PropertyValueAliases.txt, \
         Scripts.txt, CaseFolding.txt)"
    )
}

fn read(path: &Path, what: &str) -> String {
    fs::read_to_string(path).unwrap_or_else(|error| fail(&format!("cannot read {what} {}: {error}", path.display())))
}

fn hex(text: &str) -> u32 {
    u32::from_str_radix(text, 16).unwrap_or_else(|_| fail(&format!("{text:?} is not a code point")))
}

/// The quoted names of the C++ list `list`, in order.
fn names_of(header: &str, list: &str) -> Vec<String> {
    let start = header
        .find(&format!("{list} = {{"))
        .unwrap_or_else(|| fail(&format!("the C++ runtime's header {NAMES_HEADER} has no list {list}")));
    let body = &header[start..];
    let body = &body[..body.find("};").unwrap_or(body.len())];
    body.split('"').skip(1).step_by(2).map(str::to_owned).collect()
}

/// Adds the ranges of the lines `CODE ; Property` and `FIRST..LAST ; Property` to the
/// property's entry.
fn collect_ranges(text: &str, into: &mut BTreeMap<String, Ranges>) {
    for line in text.lines() {
        let data = line.split('#').next().unwrap_or("");
        let fields: Vec<&str> = data.split(';').map(str::trim).collect();
        // A third field marks a property with values other than true and false.
        if fields.len() != 2 {
            continue;
        }
        let (first, last) = fields[0].split_once("..").unwrap_or((fields[0], fields[0]));
        into.entry(fields[1].to_owned()).or_default().push((hex(first), hex(last)));
    }
    for ranges in into.values_mut() {
        *ranges = normalized(std::mem::take(ranges));
    }
}

/// Sorted, with overlapping and adjacent ranges joined.
fn normalized(mut ranges: Ranges) -> Ranges {
    ranges.sort_unstable();
    let mut out: Ranges = Vec::with_capacity(ranges.len());
    for (first, last) in ranges {
        match out.last_mut() {
            Some(previous) if first <= previous.1.saturating_add(1) => previous.1 = previous.1.max(last),
            _ => out.push((first, last)),
        }
    }
    out
}

fn write_table(out: &mut String, declaration: &str, ranges: &[(u32, u32)]) {
    write!(out, "{declaration}: &[(u32, u32)] = &[").unwrap();
    for (first, last) in ranges {
        write!(out, "(0x{first:X}, 0x{last:X}),").unwrap();
    }
    out.push_str("];\n");
}

fn write_predicate(out: &mut String, name: &str, doc: &str, ranges: &[(u32, u32)]) {
    let ascii = ranges
        .iter()
        .filter(|(first, _)| *first < 128)
        .fold(0u128, |mask, &(first, last)| (first..=last.min(127)).fold(mask, |mask, c| mask | 1 << c));
    writeln!(out, "#[doc = {doc:?}]\n#[inline]\npub fn {name}(c: char) -> bool {{").unwrap();
    write_table(out, "    static RANGES", ranges);
    writeln!(out, "    has_property(c, 0x{ascii:X}, RANGES)\n}}\n").unwrap();
}

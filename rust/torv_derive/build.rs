//! Links the C++ derive into the macro: the static archive `libtorv_derive.a`, which holds the
//! derive and every library it needs, and the C++ standard library.
//!
//! The archive is taken from the folder named by `TORV_DERIVE_LIB_DIR` when that is set (the
//! project's own test build sets it to the archive it has just built); otherwise it is built
//! here with CMake from the project's sources, in Cargo's output folder for this crate, so that
//! a crate depending on this one needs nothing but the packages of `scripts/install-deps.sh`.

use std::env;
use std::path::PathBuf;
use std::process::Command;

/// The folders and files of the C++ sources that the archive is built from.
const SOURCES: &[&str] = &["CMakeLists.txt", "torv", "torv_meta", "rust_syntax", "torv_generator", "torv_derive"];

fn main() {
    println!("cargo:rerun-if-env-changed=TORV_DERIVE_LIB_DIR");
    println!("cargo:rerun-if-changed=build.rs");
    let lib_dir = match env::var_os("TORV_DERIVE_LIB_DIR") {
        Some(dir) => PathBuf::from(dir),
        None => build_archive(),
    };
    if !lib_dir.join("libtorv_derive.a").is_file() {
        panic!("no libtorv_derive.a in {}", lib_dir.display());
    }
    println!("cargo:rerun-if-changed={}", lib_dir.join("libtorv_derive.a").display());
    println!("cargo:rustc-link-search=native={}", lib_dir.display());
    println!("cargo:rustc-link-lib=static=torv_derive");
    println!("cargo:rustc-link-lib=dylib=stdc++");
}

/// Configures and builds the archive's target in this crate's output folder; its folder.
fn build_archive() -> PathBuf {
    let manifest_dir = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    let project = manifest_dir.join("../..");
    for source in SOURCES {
        println!("cargo:rerun-if-changed={}", project.join(source).display());
    }
    let build = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR")).join("cmake");
    run(Command::new("cmake")
        .arg("-S")
        .arg(&project)
        .arg("-B")
        .arg(&build)
        .args(["-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DTORV_BENCH=OFF"])
        .args(["-DCMAKE_CXX_COMPILER=g++", "-DCMAKE_C_COMPILER=gcc"]));
    let mut compile = Command::new("cmake");
    compile.arg("--build").arg(&build).args(["--target", "torv_derive"]);
    // As many jobs as cargo gives this build.
    if let Some(jobs) = env::var_os("NUM_JOBS") {
        compile.arg("--parallel").arg(jobs);
    }
    run(&mut compile);
    build.join("torv_derive")
}

fn run(command: &mut Command) {
    let status = command
        .status()
        .unwrap_or_else(|error| panic!("cannot run {:?} (see scripts/install-deps.sh): {error}", command.get_program()));
    if !status.success() {
        panic!("{command:?} failed: {status}");
    }
}

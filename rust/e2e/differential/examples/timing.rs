use std::time::Instant;
fn main() {
    let args: Vec<String> = std::env::args().skip(1).collect();
    let every = args[0] == "every";
    let child = std::thread::Builder::new().stack_size(1 << 30).spawn(move || {
        for file in &args[1..] {
            let text = std::fs::read_to_string(file).unwrap();
            let start = Instant::now();
            let mut out = String::new();
            if every { for rule in e2e_differential::every_rule() { e2e_differential::write_outcome(&mut out, rule, &text); } }
            else { e2e_differential::write_outcome(&mut out, e2e_differential::Rule::grammar_rules, &text); }
            let t = start.elapsed().as_secs_f64();
            if t > 0.05 { println!("{t:.3} {file}"); }
        }
    }).unwrap();
    child.join().unwrap();
}

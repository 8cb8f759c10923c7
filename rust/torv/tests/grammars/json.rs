// The code that the derive emits for the grammar json.torv beside this file (item `JsonParser`),
// token for token, one closure body a line.

/// The parser of json.torv.
pub struct JsonParser;

#[allow(non_upper_case_globals)] const _TORV_GRAMMAR_JsonParser: [&'static str; 0usize] = [];
#[allow(dead_code, non_camel_case_types, clippy::upper_case_acronyms)] #[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)] pub enum Rule {
    #[doc = "End-of-input"] EOI, r#WHITESPACE, r#json, r#value, r#object, r#member, r#array, r#key, r#string, r#char, r#hex, r#number, r#digit, r#false_, r#true_, r#null
} impl Rule {
    pub fn all_rules() -> &'static [Rule] {
        &[Rule::r#WHITESPACE, Rule::r#json, Rule::r#value, Rule::r#object, Rule::r#member, Rule::r#array, Rule::r#key, Rule::r#string, Rule::r#char, Rule::r#hex, Rule::r#number, Rule::r#digit, Rule::r#false_, Rule::r#true_, Rule::r#null]
    }
}
#[allow(clippy::all)] impl ::torv::Parser<Rule> for JsonParser {
    fn parse<'i>(rule: Rule, input: &'i str) -> ::std::result::Result<::torv::iterators::Pairs<'i, Rule>, ::torv::error::Error<Rule>> {
        mod rules {
            #![allow(clippy::upper_case_acronyms)] pub mod hidden {
                use super::super::Rule;
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn skip(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    if state.atomicity() == ::torv::Atomicity::NonAtomic {
                        state.repeat(|state| super::visible::WHITESPACE(state))
                    } else {
                        Ok(state)
                    }
                }
            } pub mod visible {
                use super::super::Rule;
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#WHITESPACE(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.atomic(::torv::Atomicity::Atomic, |state| {
                        state.match_string(" ").or_else(|state| {
                            state.match_string("\t")
                        }).or_else(|state| {
                            state.match_string("\n")
                        }).or_else(|state| {
                            state.match_string("\r")
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#json(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.sequence(|state| {
                        self::r#SOI(state).and_then(|state| {
                            super::hidden::skip(state)
                        }).and_then(|state| {
                            self::r#value(state)
                        }).and_then(|state| {
                            super::hidden::skip(state)
                        }).and_then(|state| {
                            self::r#EOI(state)
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#value(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    self::r#string(state).or_else(|state| {
                        self::r#number(state)
                    }).or_else(|state| {
                        self::r#object(state)
                    }).or_else(|state| {
                        self::r#array(state)
                    }).or_else(|state| {
                        self::r#false_(state)
                    }).or_else(|state| {
                        self::r#true_(state)
                    }).or_else(|state| {
                        self::r#null(state)
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#object(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#object, |state| {
                        state.sequence(|state| {
                            state.match_string("{").and_then(|state| {
                                super::hidden::skip(state)
                            }).and_then(|state| {
                                state.optional(|state| {
                                    state.sequence(|state| {
                                        self::r#member(state).and_then(|state| {
                                            super::hidden::skip(state)
                                        }).and_then(|state| {
                                            state.sequence(|state| {
                                                state.optional(|state| {
                                                    state.sequence(|state| {
                                                        state.match_string(",").and_then(|state| {
                                                            super::hidden::skip(state)
                                                        }).and_then(|state| {
                                                            self::r#member(state)
                                                        })
                                                    }).and_then(|state| {
                                                        state.repeat(|state| {
                                                            state.sequence(|state| {
                                                                super::hidden::skip(state).and_then(|state| {
                                                                    state.sequence(|state| {
                                                                        state.match_string(",").and_then(|state| {
                                                                            super::hidden::skip(state)
                                                                        }).and_then(|state| {
                                                                            self::r#member(state)
                                                                        })
                                                                    })
                                                                })
                                                            })
                                                        })
                                                    })
                                                })
                                            })
                                        })
                                    })
                                })
                            }).and_then(|state| {
                                super::hidden::skip(state)
                            }).and_then(|state| {
                                state.match_string("}")
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#member(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#member, |state| {
                        state.sequence(|state| {
                            self::r#key(state).and_then(|state| {
                                super::hidden::skip(state)
                            }).and_then(|state| {
                                state.match_string(":")
                            }).and_then(|state| {
                                super::hidden::skip(state)
                            }).and_then(|state| {
                                self::r#value(state)
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#array(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#array, |state| {
                        state.sequence(|state| {
                            state.match_string("[").and_then(|state| {
                                super::hidden::skip(state)
                            }).and_then(|state| {
                                state.optional(|state| {
                                    state.sequence(|state| {
                                        self::r#value(state).and_then(|state| {
                                            super::hidden::skip(state)
                                        }).and_then(|state| {
                                            state.sequence(|state| {
                                                state.optional(|state| {
                                                    state.sequence(|state| {
                                                        state.match_string(",").and_then(|state| {
                                                            super::hidden::skip(state)
                                                        }).and_then(|state| {
                                                            self::r#value(state)
                                                        })
                                                    }).and_then(|state| {
                                                        state.repeat(|state| {
                                                            state.sequence(|state| {
                                                                super::hidden::skip(state).and_then(|state| {
                                                                    state.sequence(|state| {
                                                                        state.match_string(",").and_then(|state| {
                                                                            super::hidden::skip(state)
                                                                        }).and_then(|state| {
                                                                            self::r#value(state)
                                                                        })
                                                                    })
                                                                })
                                                            })
                                                        })
                                                    })
                                                })
                                            })
                                        })
                                    })
                                })
                            }).and_then(|state| {
                                super::hidden::skip(state)
                            }).and_then(|state| {
                                state.match_string("]")
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#key(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#key, |state| {
                        state.atomic(::torv::Atomicity::Atomic, |state| {
                            state.sequence(|state| {
                                state.match_string("\"").and_then(|state| {
                                    state.repeat(|state| {
                                        self::r#char(state)
                                    })
                                }).and_then(|state| {
                                    state.match_string("\"")
                                })
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#string(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#string, |state| {
                        state.atomic(::torv::Atomicity::Atomic, |state| {
                            state.sequence(|state| {
                                state.match_string("\"").and_then(|state| {
                                    state.repeat(|state| {
                                        self::r#char(state)
                                    })
                                }).and_then(|state| {
                                    state.match_string("\"")
                                })
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#char(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.match_range(' '..'!').or_else(|state| {
                        state.match_range('#'..'[')
                    }).or_else(|state| {
                        state.match_range(']'..'􏿿')
                    }).or_else(|state| {
                        state.sequence(|state| {
                            state.match_string("\\").and_then(|state| {
                                super::hidden::skip(state)
                            }).and_then(|state| {
                                state.match_string("\"").or_else(|state| {
                                    state.match_string("\\")
                                }).or_else(|state| {
                                    state.match_string("/")
                                }).or_else(|state| {
                                    state.match_string("b")
                                }).or_else(|state| {
                                    state.match_string("f")
                                }).or_else(|state| {
                                    state.match_string("n")
                                }).or_else(|state| {
                                    state.match_string("r")
                                }).or_else(|state| {
                                    state.match_string("t")
                                }).or_else(|state| {
                                    state.sequence(|state| {
                                        state.match_string("u").and_then(|state| {
                                            super::hidden::skip(state)
                                        }).and_then(|state| {
                                            self::r#hex(state)
                                        }).and_then(|state| {
                                            super::hidden::skip(state)
                                        }).and_then(|state| {
                                            self::r#hex(state)
                                        }).and_then(|state| {
                                            super::hidden::skip(state)
                                        }).and_then(|state| {
                                            self::r#hex(state)
                                        }).and_then(|state| {
                                            super::hidden::skip(state)
                                        }).and_then(|state| {
                                            self::r#hex(state)
                                        })
                                    })
                                })
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#hex(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.match_range('0'..'9').or_else(|state| {
                        state.match_range('a'..'f')
                    }).or_else(|state| {
                        state.match_range('A'..'F')
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#number(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#number, |state| {
                        state.atomic(::torv::Atomicity::Atomic, |state| {
                            state.sequence(|state| {
                                state.optional(|state| {
                                    state.match_string("-")
                                }).and_then(|state| {
                                    state.match_string("0").or_else(|state| {
                                        state.sequence(|state| {
                                            state.match_range('1'..'9').and_then(|state| {
                                                state.repeat(|state| {
                                                    self::r#digit(state)
                                                })
                                            })
                                        })
                                    })
                                }).and_then(|state| {
                                    state.optional(|state| {
                                        state.sequence(|state| {
                                            state.match_string(".").and_then(|state| {
                                                self::r#digit(state)
                                            }).and_then(|state| {
                                                state.repeat(|state| {
                                                    self::r#digit(state)
                                                })
                                            })
                                        })
                                    })
                                }).and_then(|state| {
                                    state.optional(|state| {
                                        state.sequence(|state| {
                                            state.match_string("e").or_else(|state| {
                                                state.match_string("E")
                                            }).and_then(|state| {
                                                state.optional(|state| {
                                                    state.match_string("+").or_else(|state| {
                                                        state.match_string("-")
                                                    })
                                                })
                                            }).and_then(|state| {
                                                self::r#digit(state)
                                            }).and_then(|state| {
                                                state.repeat(|state| {
                                                    self::r#digit(state)
                                                })
                                            })
                                        })
                                    })
                                })
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#digit(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.match_range('0'..'9')
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#false_(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#false_, |state| {
                        state.match_string("false")
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#true_(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#true_, |state| {
                        state.match_string("true")
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#null(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#null, |state| {
                        state.match_string("null")
                    })
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn EOI(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::EOI, |state| state.end_of_input())
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn SOI(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.start_of_input()
                }
            } pub use self::visible::*;
        } ::torv::state(input, |state| {
            match rule {
                Rule::r#WHITESPACE => rules::r#WHITESPACE(state), Rule::r#json => rules::r#json(state), Rule::r#value => rules::r#value(state), Rule::r#object => rules::r#object(state), Rule::r#member => rules::r#member(state), Rule::r#array => rules::r#array(state), Rule::r#key => rules::r#key(state), Rule::r#string => rules::r#string(state), Rule::r#char => rules::r#char(state), Rule::r#hex => rules::r#hex(state), Rule::r#number => rules::r#number(state), Rule::r#digit => rules::r#digit(state), Rule::r#false_ => rules::r#false_(state), Rule::r#true_ => rules::r#true_(state), Rule::r#null => rules::r#null(state), Rule::EOI => rules::EOI(state)
            }
        })
    }
}

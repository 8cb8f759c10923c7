// The code that the derive emits for the grammar stack.torv beside this file (item `StackParser`),
// token for token, one closure body a line.

/// The parser of stack.torv.
pub struct StackParser;

#[allow(non_upper_case_globals)] const _TORV_GRAMMAR_StackParser: [&'static str; 0usize] = [];
#[allow(dead_code, non_camel_case_types, clippy::upper_case_acronyms)] #[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)] pub enum Rule {
    #[doc = "End-of-input"] EOI, r#WHITESPACE, r#COMMENT, r#line_comment, r#document, r#item, r#raw_string, r#raw_body, r#mirror, r#echo, r#slice, r#match, r#name, r#keyword, r#word
} impl Rule {
    pub fn all_rules() -> &'static [Rule] {
        &[Rule::r#WHITESPACE, Rule::r#COMMENT, Rule::r#line_comment, Rule::r#document, Rule::r#item, Rule::r#raw_string, Rule::r#raw_body, Rule::r#mirror, Rule::r#echo, Rule::r#slice, Rule::r#match, Rule::r#name, Rule::r#keyword, Rule::r#word]
    }
}
#[allow(clippy::all)] impl ::torv::Parser<Rule> for StackParser {
    fn parse<'i>(rule: Rule, input: &'i str) -> ::std::result::Result<::torv::iterators::Pairs<'i, Rule>, ::torv::error::Error<Rule>> {
        mod rules {
            #![allow(clippy::upper_case_acronyms)] pub mod hidden {
                use super::super::Rule;
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn skip(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    if state.atomicity() == ::torv::Atomicity::NonAtomic {
                        state.sequence(|state| {
                            state.repeat(|state| super::visible::WHITESPACE(state)).and_then(|state| {
                                state.repeat(|state| {
                                    state.sequence(|state| {
                                        super::visible::COMMENT(state).and_then(|state| {
                                            state.repeat(|state| super::visible::WHITESPACE(state))
                                        })
                                    })
                                })
                            })
                        })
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
                            self::r#NEWLINE(state)
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#COMMENT(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.atomic(::torv::Atomicity::Atomic, |state| {
                        self::r#line_comment(state)
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#line_comment(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#line_comment, |state| {
                        state.atomic(::torv::Atomicity::Atomic, |state| {
                            state.sequence(|state| {
                                state.match_string("#").and_then(|state| {
                                    let strings = ["\n", "\r"]; state.skip_until(&strings)
                                })
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#document(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#document, |state| {
                        state.sequence(|state| {
                            self::r#SOI(state).and_then(|state| {
                                super::hidden::skip(state)
                            }).and_then(|state| {
                                state.sequence(|state| {
                                    state.optional(|state| {
                                        state.restore_on_err(|state| self::r#item(state)).and_then(|state| {
                                            state.repeat(|state| {
                                                state.sequence(|state| {
                                                    super::hidden::skip(state).and_then(|state| {
                                                        state.restore_on_err(|state| self::r#item(state))
                                                    })
                                                })
                                            })
                                        })
                                    })
                                })
                            }).and_then(|state| {
                                super::hidden::skip(state)
                            }).and_then(|state| {
                                state.lookahead(false, |state| {
                                    self::r#DROP(state)
                                })
                            }).and_then(|state| {
                                super::hidden::skip(state)
                            }).and_then(|state| {
                                self::r#EOI(state)
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#item(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.restore_on_err(|state| state.sequence(|state| {
                        state.lookahead(true, |state| {
                            state.match_string("r")
                        }).and_then(|state| {
                            super::hidden::skip(state)
                        }).and_then(|state| {
                            self::r#raw_string(state)
                        })
                    })).or_else(|state| {
                        state.restore_on_err(|state| self::r#mirror(state))
                    }).or_else(|state| {
                        state.restore_on_err(|state| self::r#echo(state))
                    }).or_else(|state| {
                        state.restore_on_err(|state| self::r#slice(state))
                    }).or_else(|state| {
                        state.restore_on_err(|state| self::r#match(state))
                    }).or_else(|state| {
                        self::r#keyword(state)
                    }).or_else(|state| {
                        self::r#word(state)
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#raw_string(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.atomic(::torv::Atomicity::CompoundAtomic, |state| {
                        state.rule(Rule::r#raw_string, |state| {
                            state.sequence(|state| {
                                state.match_string("r").and_then(|state| {
                                    state.stack_push(|state| state.repeat(|state| {
                                        state.match_string("#")
                                    }))
                                }).and_then(|state| {
                                    state.match_string("\"")
                                }).and_then(|state| {
                                    self::r#raw_body(state)
                                }).and_then(|state| {
                                    state.match_string("\"")
                                }).and_then(|state| {
                                    self::r#POP(state)
                                })
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#raw_body(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#raw_body, |state| {
                        state.atomic(::torv::Atomicity::Atomic, |state| {
                            state.repeat(|state| {
                                state.sequence(|state| {
                                    state.lookahead(false, |state| {
                                        state.sequence(|state| {
                                            state.match_string("\"").and_then(|state| {
                                                self::r#PEEK(state)
                                            })
                                        })
                                    }).and_then(|state| {
                                        self::r#ANY(state)
                                    })
                                })
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#mirror(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#mirror, |state| {
                        state.atomic(::torv::Atomicity::Atomic, |state| {
                            state.sequence(|state| {
                                state.stack_push(|state| self::r#ASCII_DIGIT(state)).and_then(|state| {
                                    state.repeat(|state| {
                                        state.restore_on_err(|state| state.stack_push(|state| self::r#ASCII_DIGIT(state)))
                                    })
                                }).and_then(|state| {
                                    state.match_string("|")
                                }).and_then(|state| {
                                    self::r#POP_ALL(state)
                                })
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#echo(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#echo, |state| {
                        state.atomic(::torv::Atomicity::Atomic, |state| {
                            state.sequence(|state| {
                                state.stack_push(|state| state.match_range('a'..'z')).and_then(|state| {
                                    state.stack_push(|state| state.match_range('a'..'z'))
                                }).and_then(|state| {
                                    state.match_string("=")
                                }).and_then(|state| {
                                    self::r#PEEK_ALL(state)
                                }).and_then(|state| {
                                    self::r#DROP(state)
                                }).and_then(|state| {
                                    self::r#DROP(state)
                                })
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#slice(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#slice, |state| {
                        state.atomic(::torv::Atomicity::Atomic, |state| {
                            state.sequence(|state| {
                                state.match_string("<").and_then(|state| {
                                    state.stack_push(|state| self::r#ASCII_DIGIT(state))
                                }).and_then(|state| {
                                    state.stack_push(|state| self::r#ASCII_DIGIT(state))
                                }).and_then(|state| {
                                    state.stack_push(|state| self::r#ASCII_DIGIT(state))
                                }).and_then(|state| {
                                    state.match_string(":")
                                }).and_then(|state| {
                                    state.stack_match_peek_slice(1i32, ::std::option::Option::None, ::torv::MatchDir::BottomToTop)
                                }).and_then(|state| {
                                    state.match_string(":")
                                }).and_then(|state| {
                                    state.stack_match_peek_slice(0i32, ::std::option::Option::Some(-1i32), ::torv::MatchDir::BottomToTop)
                                }).and_then(|state| {
                                    state.match_string(":")
                                }).and_then(|state| {
                                    state.stack_match_peek_slice(-1i32, ::std::option::Option::None, ::torv::MatchDir::BottomToTop)
                                }).and_then(|state| {
                                    state.match_string(">")
                                }).and_then(|state| {
                                    self::r#DROP(state)
                                }).and_then(|state| {
                                    self::r#DROP(state)
                                }).and_then(|state| {
                                    self::r#DROP(state)
                                })
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#match(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#match, |state| {
                        state.restore_on_err(|state| state.sequence(|state| {
                            state.stack_push(|state| self::r#name(state)).and_then(|state| {
                                super::hidden::skip(state)
                            }).and_then(|state| {
                                state.match_string(">")
                            }).and_then(|state| {
                                super::hidden::skip(state)
                            }).and_then(|state| {
                                self::r#POP(state)
                            })
                        })).or_else(|state| {
                            state.sequence(|state| {
                                self::r#name(state).and_then(|state| {
                                    super::hidden::skip(state)
                                }).and_then(|state| {
                                    state.match_string("!")
                                })
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#name(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#name, |state| {
                        state.atomic(::torv::Atomicity::Atomic, |state| {
                            state.sequence(|state| {
                                self::r#ASCII_ALPHA(state).and_then(|state| {
                                    state.repeat(|state| {
                                        self::r#ASCII_ALPHA(state)
                                    })
                                })
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#keyword(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#keyword, |state| {
                        state.atomic(::torv::Atomicity::Atomic, |state| {
                            state.sequence(|state| {
                                state.match_insensitive("select").or_else(|state| {
                                    state.match_insensitive("straße")
                                }).or_else(|state| {
                                    state.match_insensitive("σοφία")
                                }).and_then(|state| {
                                    state.lookahead(false, |state| {
                                        self::r#XID_CONTINUE(state)
                                    })
                                })
                            })
                        })
                    })
                }
                #[inline] #[allow(non_snake_case, unused_variables)] pub fn r#word(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#word, |state| {
                        state.atomic(::torv::Atomicity::Atomic, |state| {
                            state.sequence(|state| {
                                self::r#XID_START(state).and_then(|state| {
                                    state.repeat(|state| {
                                        self::r#XID_CONTINUE(state)
                                    })
                                })
                            })
                        })
                    })
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn ANY(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.skip(1)
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn EOI(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::EOI, |state| state.end_of_input())
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn SOI(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.start_of_input()
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn PEEK(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.stack_peek()
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn PEEK_ALL(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.stack_match_peek()
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn POP(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.stack_pop()
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn POP_ALL(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.stack_match_pop()
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn DROP(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.stack_drop()
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn ASCII_DIGIT(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.match_range('0'..'9')
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn ASCII_ALPHA(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.match_range('a'..'z').or_else(|state| state.match_range('A'..'Z'))
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn NEWLINE(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.match_string("\n").or_else(|state| state.match_string("\r\n")).or_else(|state| state.match_string("\r"))
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] fn XID_CONTINUE(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.match_char_by(::torv::unicode::XID_CONTINUE)
                }
                #[inline] #[allow(dead_code, non_snake_case, unused_variables)] fn XID_START(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.match_char_by(::torv::unicode::XID_START)
                }
            } pub use self::visible::*;
        } ::torv::state(input, |state| {
            match rule {
                Rule::r#WHITESPACE => rules::r#WHITESPACE(state), Rule::r#COMMENT => rules::r#COMMENT(state), Rule::r#line_comment => rules::r#line_comment(state), Rule::r#document => rules::r#document(state), Rule::r#item => rules::r#item(state), Rule::r#raw_string => rules::r#raw_string(state), Rule::r#raw_body => rules::r#raw_body(state), Rule::r#mirror => rules::r#mirror(state), Rule::r#echo => rules::r#echo(state), Rule::r#slice => rules::r#slice(state), Rule::r#match => rules::r#match(state), Rule::r#name => rules::r#name(state), Rule::r#keyword => rules::r#keyword(state), Rule::r#word => rules::r#word(state), Rule::EOI => rules::EOI(state)
            }
        })
    }
}

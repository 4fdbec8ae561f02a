// The visual key table: for each 7-bit key its handler, calling shape, argument context and
// flags. Keys not listed have no handler: typed directly they ring the bell.
#include <array>

#include "screen/keys.h"
#include "visual/loop.h"
#include "visual/moves.h"
#include "visual/operators.h"
#include "visual/search.h"

namespace morak {

namespace {

using enum KeyKind;

// Short names for the KF_ flags, so that a row of the table fits on one line. They are
// single-purpose masks of the same 16-bit set that input mode hands to adjust_move, so a row joins
// them with | and a flag added here has to fit in std::uint16_t. An alias does nothing by itself:
// it takes effect only through the rows that name it, because build_key_table copies a row's flags
// without looking at them.
constexpr std::uint16_t MOVE = KF_MOVE, AFTER_OP = KF_AFTER_OP, FIRST_NONBLANK = KF_FIRST_NONBLANK,
                        INCLUSIVE = KF_INCLUSIVE, TO_LINES = KF_TO_LINES, LINEWISE = KF_LINEWISE,
                        KEEP_COLUMN = KF_KEEP_COLUMN, MARK_CONTEXT = KF_MARK_CONTEXT,
                        CHANGES = KF_CHANGES, STOP_AT_EOL = KF_STOP_AT_EOL,
                        IN_SELECTION = KF_IN_SELECTION;

// The contexts in which an argument key can be read. RAW is plain 0, the same number that rows
// without an argument key write in that column, so the context alone can't tell whether a key
// takes an argument; the kind does that. A context added here also needs a place in the list
// inside context_index, or the first row that uses it stops the build.
constexpr int RAW = 0, REPLACE_ONE = KEY_CTX_REPLACE_ONE, BUFFER_NAME = KEY_CTX_BUFFER_NAME,
              MARK_NAME = KEY_CTX_MARK_NAME, DEST_CHAR = KEY_CTX_DEST_CHAR;

// A value-initialised variant holds its first alternative, index 0, which shape_fits takes as "no
// handler". The digit rows use it because their kind alone has to say what the key does.
constexpr KeyHandler NONE{};

// Flips bit 6, which turns an upper-case letter or one of the signs after Z into its control code:
// 'A' is 0x41 and gives 0x01, ']' is 0x5D and gives 0x1D. The argument must be upper case:
// ctrl('a') would be 0x61 ^ 0x40 = 0x21, which is the key '!', and the build would then stop on a
// key listed twice.
constexpr int ctrl(char c) { return c ^ 0x40; }

// One row as written below; the table is built from the rows.
struct KeyRow {
    // The slot of the finished table that the row fills. It must lie in 0 to KEY_TABLE_SIZE - 1
    // and appear in one row only; build_key_table checks both.
    int           key;
    // Decides which handler type shape_fits accepts, and ends up in the low four bits of the
    // entry's kind byte, so its value has to stay below 16.
    KeyKind       kind;
    // Looked up by context_index for rows of every kind, so a key that reads no argument still
    // needs a listed value here; 0 serves, being the same as RAW.
    int           context;  // key context of the argument key (CharArg kinds)
    // Goes into the entry unchanged. Nothing here checks the flags against the kind or the
    // handler, so a wrong combination still compiles.
    std::uint16_t flags;
    // The type of the function named in the row selects the variant's alternative, and that is
    // what shape_fits compares with the kind.
    KeyHandler    handler;
};

// The order of the rows is free, since each is stored under its own key. Several keys may share a
// handler, which tells them apart by the key it is passed: 'j' and 'k' both name move_lines, and
// input mode calls it the same way with the key as third argument. Rows with one handler can still
// differ in kind or flags, as 'c' (Operator) and 'C' (LineOperator) do with op_change. The Ctrl-O
// commands of input mode call the handlers directly and don't read these rows, so a key rebound
// here keeps its old meaning there.
constexpr KeyRow KEY_ROWS[] = {
//   key         kind              arg ctx       flags                                                                 handler
    {ctrl('A'),  WordArg,          0,            MOVE | MARK_CONTEXT | IN_SELECTION,                                   search_word         },
    {ctrl('B'),  Counted,          0,            FIRST_NONBLANK | IN_SELECTION,                                        scroll_screen       },
    {ctrl('D'),  Counted,          0,            KEEP_COLUMN | IN_SELECTION,                                           scroll_screen       },
    {ctrl('E'),  Counted,          0,            KEEP_COLUMN | IN_SELECTION,                                           scroll_screen       },
    {ctrl('F'),  Counted,          0,            FIRST_NONBLANK | IN_SELECTION,                                        scroll_screen       },
    {ctrl('G'),  Plain,            0,            0,                                                                    show_file_status    },
    {ctrl('H'),  Counted,          0,            MOVE | IN_SELECTION,                                                  move_left           },
    {ctrl('J'),  Counted,          0,            MOVE | LINEWISE | IN_SELECTION,                                       move_lines          },
    {ctrl('L'),  Plain,            0,            IN_SELECTION,                                                         redraw_screen       },
    {ctrl('R'),  Plain,            0,            IN_SELECTION,                                                         redraw_screen       },
    {ctrl('M'),  Counted,          0,            MOVE | FIRST_NONBLANK | LINEWISE | IN_SELECTION,                      move_lines          },
    {ctrl('N'),  Counted,          0,            MOVE | LINEWISE | KEEP_COLUMN | IN_SELECTION,                         move_lines          },
    {ctrl('P'),  Counted,          0,            MOVE | LINEWISE | KEEP_COLUMN | IN_SELECTION,                         move_lines          },
    {ctrl('T'),  Counted,          0,            0,                                                                    pop_tag             },
    {ctrl('U'),  Counted,          0,            KEEP_COLUMN | IN_SELECTION,                                           scroll_screen       },
    {ctrl('X'),  Counted,          0,            MOVE | MARK_CONTEXT | IN_SELECTION,                                   move_to_column      },
    {ctrl('Y'),  Counted,          0,            KEEP_COLUMN | IN_SELECTION,                                           scroll_screen       },
    {ctrl(']'),  WordArg,          0,            0,                                                                    tag_lookup          },
    {ctrl('^'),  Counted,          0,            FIRST_NONBLANK,                                                       edit_previous       },
    {ctrl('_'),  Counted,          0,            MOVE | INCLUSIVE | KEEP_COLUMN | IN_SELECTION,                        move_screen_line    },
    {' ',        Counted,          0,            MOVE | INCLUSIVE | IN_SELECTION,                                      move_right          },
    {'!',        Operator,         0,            FIRST_NONBLANK | LINEWISE | CHANGES | IN_SELECTION,                   op_filter           },
    {'"',        CharArgKeepCount, BUFFER_NAME,  AFTER_OP | IN_SELECTION,                                              select_buffer       },
    {'#',        WordArg,          0,            CHANGES,                                                              change_number       },
    {'$',        Counted,          0,            MOVE | INCLUSIVE | IN_SELECTION,                                      move_end_of_line    },
    {'%',        Counted,          0,            MOVE | INCLUSIVE | IN_SELECTION,                                      move_match          },
    {'&',        Operator,         0,            LINEWISE | KEEP_COLUMN | CHANGES,                                     op_substitute       },
    {'\'',       CharArg,          MARK_NAME,    MOVE | FIRST_NONBLANK | LINEWISE | MARK_CONTEXT | IN_SELECTION,       move_to_mark        },
    {'(',        Counted,          0,            MOVE | IN_SELECTION,                                                  move_sentence       },
    {')',        Counted,          0,            MOVE | IN_SELECTION,                                                  move_sentence       },
    {'*',        Counted,          0,            FIRST_NONBLANK | MARK_CONTEXT,                                        next_error          },
    {'+',        Counted,          0,            MOVE | FIRST_NONBLANK | LINEWISE | IN_SELECTION,                      move_lines          },
    {',',        Counted,          0,            MOVE | INCLUSIVE | IN_SELECTION,                                      repeat_find         },
    {'-',        Counted,          0,            MOVE | FIRST_NONBLANK | LINEWISE | IN_SELECTION,                      move_lines          },
    {'/',        TextArg,          0,            MOVE | MARK_CONTEXT | IN_SELECTION,                                   search_key_forward  },
    {'0',        Zero,             0,            MOVE | AFTER_OP | IN_SELECTION,                                       NONE                },
    {'1',        Digit,            0,            AFTER_OP | IN_SELECTION,                                              NONE                },
    {'2',        Digit,            0,            AFTER_OP | IN_SELECTION,                                              NONE                },
    {'3',        Digit,            0,            AFTER_OP | IN_SELECTION,                                              NONE                },
    {'4',        Digit,            0,            AFTER_OP | IN_SELECTION,                                              NONE                },
    {'5',        Digit,            0,            AFTER_OP | IN_SELECTION,                                              NONE                },
    {'6',        Digit,            0,            AFTER_OP | IN_SELECTION,                                              NONE                },
    {'7',        Digit,            0,            AFTER_OP | IN_SELECTION,                                              NONE                },
    {'8',        Digit,            0,            AFTER_OP | IN_SELECTION,                                              NONE                },
    {'9',        Digit,            0,            AFTER_OP | IN_SELECTION,                                              NONE                },
    {':',        TextArg,          0,            IN_SELECTION,                                                         run_ex_line         },
    {';',        Counted,          0,            MOVE | INCLUSIVE | IN_SELECTION,                                      repeat_find         },
    {'<',        Operator,         0,            FIRST_NONBLANK | LINEWISE | CHANGES | IN_SELECTION,                   op_shift_left       },
    {'=',        Operator,         0,            FIRST_NONBLANK | LINEWISE | CHANGES | IN_SELECTION,                   op_reformat         },
    {'>',        Operator,         0,            FIRST_NONBLANK | LINEWISE | CHANGES | IN_SELECTION,                   op_shift_right      },
    {'?',        TextArg,          0,            MOVE | MARK_CONTEXT | IN_SELECTION,                                   search_key_backward },
    {'@',        CharArg,          BUFFER_NAME,  0,                                                                    run_buffer          },
    {'A',        Counted,          0,            CHANGES,                                                              start_input         },
    {'B',        Counted,          0,            MOVE | IN_SELECTION,                                                  move_word_backward  },
    {'C',        LineOperator,     0,            CHANGES,                                                              op_change           },
    {'D',        LineOperator,     0,            CHANGES,                                                              op_delete           },
    {'E',        Counted,          0,            MOVE | INCLUSIVE | IN_SELECTION,                                      move_word_end       },
    {'F',        CharArg,          DEST_CHAR,    MOVE | INCLUSIVE | IN_SELECTION,                                      find_backward       },
    {'G',        Counted,          0,            MOVE | FIRST_NONBLANK | LINEWISE | MARK_CONTEXT | IN_SELECTION,       move_to_line        },
    {'H',        Counted,          0,            MOVE | FIRST_NONBLANK | LINEWISE | IN_SELECTION,                      move_screen_line    },
    {'I',        Counted,          0,            CHANGES,                                                              start_input         },
    {'J',        Counted,          0,            CHANGES,                                                              join_lines          },
    {'K',        WordArg,          0,            0,                                                                    keyword_lookup      },
    {'L',        Counted,          0,            MOVE | FIRST_NONBLANK | LINEWISE | IN_SELECTION,                      move_screen_line    },
    {'M',        Counted,          0,            MOVE | FIRST_NONBLANK | LINEWISE | IN_SELECTION,                      move_screen_line    },
    {'N',        Counted,          0,            MOVE | MARK_CONTEXT | IN_SELECTION,                                   search_again        },
    {'O',        Counted,          0,            CHANGES,                                                              start_input         },
    {'P',        Counted,          0,            CHANGES,                                                              put_cut             },
    {'Q',        Plain,            0,            0,                                                                    switch_to_ex        },
    {'R',        Counted,          0,            CHANGES,                                                              overtype            },
    {'S',        Operator,         0,            CHANGES,                                                              op_change           },
    {'T',        CharArg,          DEST_CHAR,    MOVE | INCLUSIVE | IN_SELECTION,                                      till_backward       },
    {'U',        Counted,          0,            FIRST_NONBLANK,                                                       restore_line        },
    {'V',        Counted,          0,            LINEWISE | IN_SELECTION,                                              toggle_selection    },
    {'W',        Counted,          0,            MOVE | INCLUSIVE | STOP_AT_EOL | IN_SELECTION,                        move_word_forward   },
    {'X',        Counted,          0,            CHANGES,                                                              delete_chars        },
    {'Y',        Operator,         0,            KEEP_COLUMN,                                                          op_yank             },
    {'Z',        CharArg,          RAW,          0,                                                                    write_and_quit      },
    {'[',        Counted,          0,            MOVE | TO_LINES | MARK_CONTEXT | IN_SELECTION,                        move_paragraph      },
    {'\\',       Operator,         0,            IN_SELECTION,                                                         popup_menu          },
    {']',        Counted,          0,            MOVE | TO_LINES | MARK_CONTEXT | IN_SELECTION,                        move_paragraph      },
    {'^',        Counted,          0,            MOVE | IN_SELECTION,                                                  move_first_nonblank },
    {'_',        Counted,          0,            MOVE | FIRST_NONBLANK | LINEWISE,                                     move_lines          },
    {'`',        CharArg,          MARK_NAME,    MOVE | MARK_CONTEXT | IN_SELECTION,                                   move_to_mark        },
    {'a',        Counted,          0,            CHANGES,                                                              start_input         },
    {'b',        Counted,          0,            MOVE | IN_SELECTION,                                                  move_word_backward  },
    {'c',        Operator,         0,            CHANGES | IN_SELECTION,                                               op_change           },
    {'d',        Operator,         0,            CHANGES | IN_SELECTION,                                               op_delete           },
    {'e',        Counted,          0,            MOVE | INCLUSIVE | IN_SELECTION,                                      move_word_end       },
    {'f',        CharArg,          DEST_CHAR,    MOVE | INCLUSIVE | IN_SELECTION,                                      find_forward        },
    {'h',        Counted,          0,            MOVE | IN_SELECTION,                                                  move_left           },
    {'i',        Counted,          0,            CHANGES,                                                              start_input         },
    {'j',        Counted,          0,            MOVE | LINEWISE | KEEP_COLUMN | IN_SELECTION,                         move_lines          },
    {'k',        Counted,          0,            MOVE | LINEWISE | KEEP_COLUMN | IN_SELECTION,                         move_lines          },
    {'l',        Counted,          0,            MOVE | INCLUSIVE | IN_SELECTION,                                      move_right          },
    {'m',        CharArg,          MARK_NAME,    0,                                                                    set_mark            },
    {'n',        Counted,          0,            MOVE | MARK_CONTEXT | IN_SELECTION,                                   search_again        },
    {'o',        Counted,          0,            CHANGES,                                                              start_input         },
    {'p',        Counted,          0,            CHANGES,                                                              put_cut             },
    {'r',        CharArg,          REPLACE_ONE,  CHANGES,                                                              replace_chars       },
    {'s',        Counted,          0,            CHANGES,                                                              substitute_chars    },
    {'t',        CharArg,          DEST_CHAR,    MOVE | INCLUSIVE | IN_SELECTION,                                      till_forward        },
    {'u',        Counted,          0,            0,                                                                    undo_change         },
    {'v',        Counted,          0,            INCLUSIVE | IN_SELECTION,                                             toggle_selection    },
    {'w',        Counted,          0,            MOVE | INCLUSIVE | STOP_AT_EOL | IN_SELECTION,                        move_word_forward   },
    {'x',        Counted,          0,            CHANGES,                                                              delete_chars        },
    {'y',        Operator,         0,            KEEP_COLUMN | IN_SELECTION,                                           op_yank             },
    {'z',        CharArg,          RAW,          KEEP_COLUMN | IN_SELECTION,                                           reposition_screen   },
    {'{',        Counted,          0,            MOVE | IN_SELECTION,                                                  move_paragraph      },
    {'}',        Counted,          0,            MOVE | IN_SELECTION,                                                  move_paragraph      },
    {'|',        Counted,          0,            MOVE | MARK_CONTEXT | IN_SELECTION,                                   move_to_column      },
    {'~',        Counted,          0,            CHANGES,                                                              toggle_case         },
};

// The index of an argument context in the kind byte.
consteval int context_index(int context) {
    // The position in this list, not the context's own value, is what goes into the entry, so that
    // it fits in the upper four bits of the kind byte. The order is therefore part of the table's
    // format: RAW is 0, REPLACE_ONE 1, BUFFER_NAME 2, MARK_NAME 3 and DEST_CHAR 4, and code that
    // unpacks the byte has to number them alike.
    constexpr int contexts[] = {RAW, REPLACE_ONE, BUFFER_NAME, MARK_NAME, DEST_CHAR};
    // The bound is written out and must grow together with the list. If only the list grew, the
    // new context would never be reached here and its rows would end at the throw below.
    for (int i = 0; i < 5; i++)
        if (contexts[i] == context) return i;
    // In a consteval function a throw that is reached can't be part of a constant expression, so a
    // row with an unlisted context fails to compile and nothing is thrown at run time. The checks
    // in build_key_table work in the same way.
    throw "not an argument-key context";
}

// Whether a row's handler has the calling shape of its kind (an empty handler always does).
consteval bool shape_fits(KeyKind kind, const KeyHandler& h) {
    // This comes before the switch because holds_alternative would be false for an empty handler
    // under every kind. It is also the only way for the '0' to '9' rows to pass. It equally means
    // that a row of another kind with NONE compiles without complaint.
    if (h.index() == 0) return true;
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // here when a kind is added.
    switch (kind) {
    case Plain:            return std::holds_alternative<PlainHandler>(h);
    // The shape of most motions and editing keys. Input mode shows the order of its arguments in
    // calls such as move_left(cursor, 1, key, 0): the position, the count, the key that was typed
    // and one more value.
    case Counted:          return std::holds_alternative<CountedHandler>(h);
    case CharArg:
    // Both kinds take the same function type, so swapping them in a row compiles; the difference
    // reaches the table only through the kind byte. The '"' row is the one that uses
    // CharArgKeepCount.
    case CharArgKeepCount: return std::holds_alternative<CharArgHandler>(h);
    case Operator:
    // An operator works on a region given by its two ends, as in op_delete(start, end).
    // LineOperator shares that shape, which lets 'D' and 'd' name the same function.
    case LineOperator:     return std::holds_alternative<OperatorHandler>(h);
    case TextArg:          return std::holds_alternative<TextArgHandler>(h);
    // The word comes first in this shape, ahead of the position, as in input mode's call
    // keyword_lookup(word, cursor, 0). That sets it apart from the shapes that begin with the
    // cursor.
    case WordArg:          return std::holds_alternative<WordArgHandler>(h);
    case Zero:
    // Reached only when a Zero or Digit row names a real handler, and then the row is refused:
    // these two kinds must be written with NONE.
    case Digit:            return false;
    }
    // Taken by a kind value that has no case above, so a new kind is refused for any row with a
    // handler until its shape is added to the switch.
    return false;
}

// Turns the rows into an array indexed by key, so that finding a key's entry takes one subscript
// and no search. Being consteval, it runs wholly in the compiler: each rule it checks is a build
// error when broken, and the finished table needs no set-up at start.
consteval std::array<KeyEntry, KEY_TABLE_SIZE> build_key_table() {
    // Value-initialised, so a key without a row, such as 'g' or 'q', keeps an entry with the empty
    // handler.
    std::array<KeyEntry, KEY_TABLE_SIZE> table{};
    // Kept apart from the table because an entry can't show whether it was filled: the row for '1'
    // stores an empty handler, just like the slot of a key that has no row.
    std::array<bool, KEY_TABLE_SIZE> listed{};
    for (const KeyRow& row : KEY_ROWS) {
        // Must come first, since the key is used as a subscript in the next check and in the
        // stores below.
        if (row.key < 0 || row.key >= KEY_TABLE_SIZE) throw "key outside the table";
        // Without this a second row for the same key would silently replace the first, as the
        // later store wins.
        if (listed[row.key]) throw "key listed twice";
        // A mismatch has to be caught here, because the entry keeps kind and handler side by side
        // and nothing in the variant itself ties the one to the other.
        if (!shape_fits(row.kind, row.handler)) throw "handler does not fit the key's kind";
        listed[row.key] = true;
        // Packs the kind into the low four bits and the context's index into the bits above; <<
        // binds tighter than |, so only the index is shifted. For 'f' the context DEST_CHAR has
        // index 4, which adds 4 << 4 = 0x40 to the kind, and for 'r' index 1 adds 0x10. With RAW
        // or 0 the byte is just the kind. The cast is needed because braces don't allow an int to
        // narrow to unsigned char.
        table[row.key] = {row.handler,
                          static_cast<unsigned char>(static_cast<int>(row.kind) | context_index(row.context) << 4),
                          row.flags};
    }
    // Reached only when every row has passed all the checks, so a table that exists at all has
    // keys in range, no duplicates and handlers that fit their kinds.
    return table;
}

}  // namespace

// Counts the rows, not the slots of the table. Since duplicates are refused above, 112 rows are
// 112 different keys, and a row dropped by mistake shows up here. Adding or removing a key on
// purpose means changing this number too.
static_assert(std::size(KEY_ROWS) == 112, "every key of the table has its row");

// Initialised at compile time, so it can be read even while other static objects are being
// constructed. A constexpr variable at namespace scope has internal linkage unless an earlier
// declaration says extern, so other files can use it only if such a declaration is seen before
// this line.
constexpr std::array<KeyEntry, KEY_TABLE_SIZE> key_table = build_key_table();

}  // namespace morak

/* Three short text lines, numbered in order, so each line's content gives its line number. */
o1
o2
o3

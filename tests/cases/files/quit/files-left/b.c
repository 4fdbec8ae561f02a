/* One line of text, b1, where a.c in this directory has a1. */
b1

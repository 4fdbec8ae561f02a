/* A single line of text, not C, that differs from the one in b.c beside it. */
a1

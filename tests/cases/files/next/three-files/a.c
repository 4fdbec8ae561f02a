/* Plain text, not C: its one line differs from those of b.c and c.c beside it. */
a1

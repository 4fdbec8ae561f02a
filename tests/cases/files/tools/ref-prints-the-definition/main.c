/* A program that returns 0 at once and uses neither of its two global integers. */
int x;
/* No return type is given, so this relies on the implicit int of C89, which C99 removed. */
main(void)
{
    return 0;
}

int other;

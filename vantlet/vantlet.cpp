// The metaserver reporter. Its reporting loop is built with the server's
// metaserver reporting; until then it starts and stops cleanly.
int main()
{
    return 0;
}

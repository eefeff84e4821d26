// The shopkeeper of the sample hall: she keeps the hall's stores, and a click
// on her opens her shop to the one who clicked. She is told of every sale,
// and asked about every item offered to her she takes it (a shop of a mod
// that refuses some puts its own test in buysellquery).
public class SampleShopkeeper extends Codex {
    static final int NOTIFY = 0x4;
    static final float BUY_FACTOR = 1.0f, SELL_FACTOR = 1.0f;

    // Who trades with her: her farewell is said to that player, who in a
    // network game may be any player's character.
    int customer = 0;

    public SampleShopkeeper() {}

    public void clicked(int thing, int actor, int arg) {
        AddBuySell(guid, "sample.kst", thing, "shop_hall", NOTIFY, BUY_FACTOR, SELL_FACTOR, 0);
        if (ExecuteBuySell(guid, thing, actor, NOTIFY)) customer = actor;
    }

    public boolean buysellquery(boolean buying, int item) {
        return true;
    }

    public void buysellended(boolean result) {
        CodexConsole.Print(customer, 0, "Come again.", 0xF0E0A0);
        customer = 0;
    }
}

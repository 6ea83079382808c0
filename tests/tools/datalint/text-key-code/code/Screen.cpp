// A screen that shows two texts.
void Show()
{
    Draw(GetText("Loading"));
    Draw(TextTable::Instance()->GetText("Welcome"));
}

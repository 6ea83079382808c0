// Result codes of the display, 3D and sound stand-ins. They keep the numeric
// values the game's code maps to names (see core/DXErrors.h): failures have
// the top bit set, DirectDraw and Direct3D codes live in facility 0x876,
// DirectSound codes in facility 0x878, and a few general system codes are
// shared by several names.
#pragma once

#include <cstdint>

namespace platform {

// Builds signed 32-bit result codes at compile time: two small helpers put a facility's fixed high
// word over a plain decimal code, and the constants below are made from them or spelled out in
// hex. Each failure value is defined once, and further names for the same value are aliases at the
// end that refer back to it. The methods of Direct3D.cpp return these constants, with zero for
// success, so callers can compare by name or test the sign. The code passed in has to fit in the
// low 16 bits, or the OR would disturb the facility bits.
constexpr int32_t MakeDDResult(uint32_t code)
{
    // The cast keeps the bit pattern and makes the value negative: code 5 gives 0x88760005, which
    // is -2005532667 as int32_t.
    return int32_t(0x88760000u | code);
}
constexpr int32_t MakeDSResult(uint32_t code)
{
    // Same scheme with another high word: code 10 gives 0x8878000A, which is -2005401590 as
    // int32_t.
    return int32_t(0x88780000u | code);
}

// The four success names are one value, so they can be mixed freely: Direct3D::CreateDevice
// compares the result of Bind with DD_OK, and scene calls return D3D_OK. A switch can hold just
// one of them as a case label.
constexpr int32_t S_OK = 0;
constexpr int32_t DD_OK = 0;
constexpr int32_t D3D_OK = 0;
constexpr int32_t DS_OK = 0;

// Every failure code with a name of its own, in ascending order of the code.
constexpr int32_t DDERR_UNSUPPORTED = int32_t(0x80004001u);
// These system codes are written out whole because their high words (0x8000, 0x8004, 0x8007)
// differ from the ones the two helpers supply.
constexpr int32_t DSERR_NOINTERFACE = int32_t(0x80004002u);
constexpr int32_t DSERR_GENERIC = int32_t(0x80004005u);
constexpr int32_t DSERR_NOAGGREGATION = int32_t(0x80040110u);
constexpr int32_t DDERR_NOTINITIALIZED = int32_t(0x800401F0u);
// High word 0x8007 marks a wrapped Win32 error, here number 14 (0xE). This is about ordinary
// memory; exhausted video memory has its own code, 380.
constexpr int32_t E_OUTOFMEMORY = int32_t(0x8007000Eu);
// Win32 error 87 (0x57) in the same wrapping. The display code returns it for null pointers, for
// texture sizes that are not powers of two or exceed 4096, and for texture stages other than 0.
constexpr int32_t DDERR_INVALIDPARAMS = int32_t(0x80070057u);
// From here the codes are decimal while logs tend to show hex. To find a name, convert the low
// word: 0x887601C2 has 0x1C2 = 450, which is DDERR_SURFACELOST.
constexpr int32_t DDERR_ALREADYINITIALIZED = MakeDDResult(5);
constexpr int32_t DDERR_CANNOTATTACHSURFACE = MakeDDResult(10);
constexpr int32_t DDERR_CANNOTDETACHSURFACE = MakeDDResult(20);
constexpr int32_t DDERR_CURRENTLYNOTAVAIL = MakeDDResult(40);
constexpr int32_t DDERR_EXCEPTION = MakeDDResult(55);
constexpr int32_t DDERR_HEIGHTALIGN = MakeDDResult(90);
constexpr int32_t DDERR_INCOMPATIBLEPRIMARY = MakeDDResult(95);
// Bind returns this for a target that lacks the 3D device capability or belongs to a primary or
// flipping chain, before it touches the current binding.
constexpr int32_t DDERR_INVALIDCAPS = MakeDDResult(100);
constexpr int32_t DDERR_INVALIDCLIPLIST = MakeDDResult(110);
constexpr int32_t DDERR_INVALIDMODE = MakeDDResult(120);
// CreateTextureSurface returns this for a null DirectDraw object, whereas a null output pointer
// gives DDERR_INVALIDPARAMS.
constexpr int32_t DDERR_INVALIDOBJECT = MakeDDResult(130);
// Covers two cases in CreateTextureSurface: a pixel format that matches none of the three known
// texture formats, and a known one that the configuration withholds.
constexpr int32_t DDERR_INVALIDPIXELFORMAT = MakeDDResult(145);
constexpr int32_t DDERR_INVALIDRECT = MakeDDResult(150);
constexpr int32_t DDERR_LOCKEDSURFACES = MakeDDResult(160);
constexpr int32_t DDERR_NO3D = MakeDDResult(170);
constexpr int32_t DDERR_NOALPHAHW = MakeDDResult(180);
constexpr int32_t DDERR_NOSTEREOHARDWARE = MakeDDResult(181);
constexpr int32_t DDERR_NOSURFACELEFT = MakeDDResult(182);
constexpr int32_t DDERR_NOCLIPLIST = MakeDDResult(205);
constexpr int32_t DDERR_NOCOLORCONVHW = MakeDDResult(210);
constexpr int32_t DDERR_NOCOOPERATIVELEVELSET = MakeDDResult(212);
constexpr int32_t DDERR_NOCOLORKEY = MakeDDResult(215);
constexpr int32_t DDERR_NOCOLORKEYHW = MakeDDResult(220);
constexpr int32_t DDERR_NODIRECTDRAWSUPPORT = MakeDDResult(222);
constexpr int32_t DDERR_NOEXCLUSIVEMODE = MakeDDResult(225);
constexpr int32_t DDERR_NOFLIPHW = MakeDDResult(230);
constexpr int32_t DDERR_NOGDI = MakeDDResult(240);
constexpr int32_t DDERR_NOMIRRORHW = MakeDDResult(250);
constexpr int32_t DDERR_NOTFOUND = MakeDDResult(255);
constexpr int32_t DDERR_NOOVERLAYHW = MakeDDResult(260);
constexpr int32_t DDERR_OVERLAPPINGRECTS = MakeDDResult(270);
constexpr int32_t DDERR_NORASTEROPHW = MakeDDResult(280);
constexpr int32_t DDERR_NOROTATIONHW = MakeDDResult(290);
constexpr int32_t DDERR_NOSTRETCHHW = MakeDDResult(310);
constexpr int32_t DDERR_NOT4BITCOLOR = MakeDDResult(316);
constexpr int32_t DDERR_NOT4BITCOLORINDEX = MakeDDResult(317);
constexpr int32_t DDERR_NOT8BITCOLOR = MakeDDResult(320);
constexpr int32_t DDERR_NOTEXTUREHW = MakeDDResult(330);
constexpr int32_t DDERR_NOVSYNCHW = MakeDDResult(335);
constexpr int32_t DDERR_NOZBUFFERHW = MakeDDResult(340);
constexpr int32_t DDERR_NOZOVERLAYHW = MakeDDResult(350);
constexpr int32_t DDERR_OUTOFCAPS = MakeDDResult(360);
// Returned when a texture's renderer copy cannot be created during a draw, and when the
// configuration asks for a texture creation to fail.
constexpr int32_t DDERR_OUTOFVIDEOMEMORY = MakeDDResult(380);
constexpr int32_t DDERR_OVERLAYCANTCLIP = MakeDDResult(382);
constexpr int32_t DDERR_OVERLAYCOLORKEYONLYONEACTIVE = MakeDDResult(384);
constexpr int32_t DDERR_PALETTEBUSY = MakeDDResult(387);
constexpr int32_t DDERR_COLORKEYNOTSET = MakeDDResult(400);
constexpr int32_t DDERR_SURFACEALREADYATTACHED = MakeDDResult(410);
constexpr int32_t DDERR_SURFACEALREADYDEPENDENT = MakeDDResult(420);
// D3DTexture::Lock returns this while an earlier lock is still open: texture locks do not nest,
// and the second call leaves the first one in force.
constexpr int32_t DDERR_SURFACEBUSY = MakeDDResult(430);
constexpr int32_t DDERR_CANTLOCKSURFACE = MakeDDResult(435);
constexpr int32_t DDERR_SURFACEISOBSCURED = MakeDDResult(440);
// Clear and DrawPrimitive return this when the device cannot prepare its target, for example
// because the host's renderer has gone. SetTexture and DrawPrimitive also use it for failures the
// configuration asks for.
constexpr int32_t DDERR_SURFACELOST = MakeDDResult(450);
constexpr int32_t DDERR_SURFACENOTATTACHED = MakeDDResult(460);
constexpr int32_t DDERR_TOOBIGHEIGHT = MakeDDResult(470);
constexpr int32_t DDERR_TOOBIGSIZE = MakeDDResult(480);
constexpr int32_t DDERR_TOOBIGWIDTH = MakeDDResult(490);
constexpr int32_t DDERR_UNSUPPORTEDFORMAT = MakeDDResult(510);
constexpr int32_t DDERR_UNSUPPORTEDMASK = MakeDDResult(520);
constexpr int32_t DDERR_INVALIDSTREAM = MakeDDResult(521);
constexpr int32_t DDERR_VERTICALBLANKINPROGRESS = MakeDDResult(537);
constexpr int32_t DDERR_WASSTILLDRAWING = MakeDDResult(540);
constexpr int32_t DDERR_XALIGN = MakeDDResult(560);
constexpr int32_t DDERR_INVALIDDIRECTDRAWGUID = MakeDDResult(561);
constexpr int32_t DDERR_DIRECTDRAWALREADYCREATED = MakeDDResult(562);
constexpr int32_t DDERR_NODIRECTDRAWHW = MakeDDResult(563);
constexpr int32_t DDERR_PRIMARYSURFACEALREADYEXISTS = MakeDDResult(564);
constexpr int32_t DDERR_NOEMULATION = MakeDDResult(565);
constexpr int32_t DDERR_REGIONTOOSMALL = MakeDDResult(566);
constexpr int32_t DDERR_CLIPPERISUSINGHWND = MakeDDResult(567);
constexpr int32_t DDERR_NOCLIPPERATTACHED = MakeDDResult(568);
constexpr int32_t DDERR_NOHWND = MakeDDResult(569);
constexpr int32_t DDERR_HWNDSUBCLASSED = MakeDDResult(570);
constexpr int32_t DDERR_HWNDALREADYSET = MakeDDResult(571);
constexpr int32_t DDERR_NOPALETTEATTACHED = MakeDDResult(572);
constexpr int32_t DDERR_NOPALETTEHW = MakeDDResult(573);
constexpr int32_t DDERR_BLTFASTCANTCLIP = MakeDDResult(574);
constexpr int32_t DDERR_NOBLTHW = MakeDDResult(575);
constexpr int32_t DDERR_NODDROPSHW = MakeDDResult(576);
constexpr int32_t DDERR_OVERLAYNOTVISIBLE = MakeDDResult(577);
// The numbering has gaps, such as 578 just before this one, so a code cannot be worked out by
// counting from its neighbour.
constexpr int32_t DDERR_INVALIDPOSITION = MakeDDResult(579);
constexpr int32_t DDERR_NOTAOVERLAYSURFACE = MakeDDResult(580);
constexpr int32_t DDERR_EXCLUSIVEMODEALREADYSET = MakeDDResult(581);
constexpr int32_t DDERR_NOTFLIPPABLE = MakeDDResult(582);
constexpr int32_t DDERR_CANTDUPLICATE = MakeDDResult(583);
// The result of D3DTexture::Unlock without a matching Lock. The texture's version stays as it was,
// so no new upload follows.
constexpr int32_t DDERR_NOTLOCKED = MakeDDResult(584);
constexpr int32_t DDERR_CANTCREATEDC = MakeDDResult(585);
constexpr int32_t DDERR_NODC = MakeDDResult(586);
constexpr int32_t DDERR_WRONGMODE = MakeDDResult(587);
constexpr int32_t DDERR_IMPLICITLYCREATED = MakeDDResult(588);
constexpr int32_t DDERR_NOTPALETTIZED = MakeDDResult(589);
constexpr int32_t DDERR_UNSUPPORTEDMODE = MakeDDResult(590);
constexpr int32_t DDERR_NOMIPMAPHW = MakeDDResult(591);
// SetRenderTarget returns this when the configuration asks for a failure. That is decided before
// the target is compared with the current one, so even setting the same target again can fail; the
// old binding stays.
constexpr int32_t DDERR_INVALIDSURFACETYPE = MakeDDResult(592);
constexpr int32_t DDERR_NOOPTIMIZEHW = MakeDDResult(600);
constexpr int32_t DDERR_NOTLOADED = MakeDDResult(601);
constexpr int32_t DDERR_NOFOCUSWINDOW = MakeDDResult(602);
constexpr int32_t DDERR_DCALREADYCREATED = MakeDDResult(620);
constexpr int32_t DDERR_NONONLOCALVIDMEM = MakeDDResult(630);
constexpr int32_t DDERR_CANTPAGELOCK = MakeDDResult(640);
constexpr int32_t DDERR_CANTPAGEUNLOCK = MakeDDResult(660);
constexpr int32_t DDERR_NOTPAGELOCKED = MakeDDResult(680);
constexpr int32_t DDERR_MOREDATA = MakeDDResult(690);
constexpr int32_t DDERR_EXPIRED = MakeDDResult(691);
constexpr int32_t DDERR_VIDEONOTACTIVE = MakeDDResult(695);
constexpr int32_t DDERR_DEVICEDOESNTOWNSURFACE = MakeDDResult(699);
// Direct3D codes share the DirectDraw facility and continue its numbering after 699, so a new code
// on either side must not reuse a number from the other.
constexpr int32_t D3DERR_BADMAJORVERSION = MakeDDResult(700);
constexpr int32_t D3DERR_BADMINORVERSION = MakeDDResult(701);
// Bind returns this when the picture, surface or software renderer cannot be made. CreateDevice
// then releases the half-made device and leaves the caller's pointer null.
constexpr int32_t D3DERR_INVALID_DEVICE = MakeDDResult(705);
constexpr int32_t D3DERR_INITFAILED = MakeDDResult(706);
constexpr int32_t D3DERR_DEVICEAGGREGATED = MakeDDResult(707);
constexpr int32_t D3DERR_TEXTURE_NO_SUPPORT = MakeDDResult(720);
constexpr int32_t D3DERR_TEXTURE_CREATE_FAILED = MakeDDResult(721);
constexpr int32_t D3DERR_TEXTURE_DESTROY_FAILED = MakeDDResult(722);
constexpr int32_t D3DERR_TEXTURE_LOCK_FAILED = MakeDDResult(723);
constexpr int32_t D3DERR_TEXTURE_UNLOCK_FAILED = MakeDDResult(724);
constexpr int32_t D3DERR_TEXTURE_LOAD_FAILED = MakeDDResult(725);
constexpr int32_t D3DERR_TEXTURE_SWAP_FAILED = MakeDDResult(726);
constexpr int32_t D3DERR_TEXTURE_LOCKED = MakeDDResult(727);
constexpr int32_t D3DERR_TEXTURE_NOT_LOCKED = MakeDDResult(728);
constexpr int32_t D3DERR_TEXTURE_GETSURF_FAILED = MakeDDResult(729);
constexpr int32_t D3DERR_MATRIX_CREATE_FAILED = MakeDDResult(730);
constexpr int32_t D3DERR_MATRIX_DESTROY_FAILED = MakeDDResult(731);
constexpr int32_t D3DERR_MATRIX_SETDATA_FAILED = MakeDDResult(732);
constexpr int32_t D3DERR_MATRIX_GETDATA_FAILED = MakeDDResult(733);
constexpr int32_t D3DERR_SETVIEWPORTDATA_FAILED = MakeDDResult(734);
constexpr int32_t D3DERR_INVALIDCURRENTVIEWPORT = MakeDDResult(735);
// DrawPrimitive accepts line strips and triangle lists, strips and fans; other types end here.
constexpr int32_t D3DERR_INVALIDPRIMITIVETYPE = MakeDDResult(736);
// Checked before the primitive type in DrawPrimitive, so a call wrong in both respects reports
// this code.
constexpr int32_t D3DERR_INVALIDVERTEXTYPE = MakeDDResult(737);
constexpr int32_t D3DERR_TEXTURE_BADSIZE = MakeDDResult(738);
constexpr int32_t D3DERR_INVALIDRAMPTEXTURE = MakeDDResult(739);
constexpr int32_t D3DERR_MATERIAL_CREATE_FAILED = MakeDDResult(740);
constexpr int32_t D3DERR_MATERIAL_DESTROY_FAILED = MakeDDResult(741);
constexpr int32_t D3DERR_MATERIAL_SETDATA_FAILED = MakeDDResult(742);
constexpr int32_t D3DERR_MATERIAL_GETDATA_FAILED = MakeDDResult(743);
constexpr int32_t D3DERR_INVALIDPALETTE = MakeDDResult(744);
constexpr int32_t D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY = MakeDDResult(745);
constexpr int32_t D3DERR_ZBUFF_NEEDS_VIDEOMEMORY = MakeDDResult(746);
constexpr int32_t D3DERR_SURFACENOTINVIDMEM = MakeDDResult(747);
constexpr int32_t D3DERR_LIGHT_SET_FAILED = MakeDDResult(750);
constexpr int32_t D3DERR_LIGHTHASVIEWPORT = MakeDDResult(751);
constexpr int32_t D3DERR_LIGHTNOTINTHISVIEWPORT = MakeDDResult(752);
// BeginScene returns this when a scene is already open, and that scene stays open.
constexpr int32_t D3DERR_SCENE_IN_SCENE = MakeDDResult(760);
// Returned by EndScene and DrawPrimitive outside a scene. Clear makes no such check.
constexpr int32_t D3DERR_SCENE_NOT_IN_SCENE = MakeDDResult(761);
constexpr int32_t D3DERR_SCENE_BEGIN_FAILED = MakeDDResult(762);
constexpr int32_t D3DERR_SCENE_END_FAILED = MakeDDResult(763);
constexpr int32_t D3DERR_INBEGIN = MakeDDResult(770);
constexpr int32_t D3DERR_NOTINBEGIN = MakeDDResult(771);
constexpr int32_t D3DERR_NOVIEWPORTS = MakeDDResult(772);
constexpr int32_t D3DERR_VIEWPORTDATANOTSET = MakeDDResult(773);
constexpr int32_t D3DERR_VIEWPORTHASNODEVICE = MakeDDResult(774);
constexpr int32_t D3DERR_NOCURRENTVIEWPORT = MakeDDResult(775);
// The numbering jumps from 775 to 2048 (0x800), which still fits in the low word: 0x88760800.
constexpr int32_t D3DERR_INVALIDVERTEXFORMAT = MakeDDResult(2048);
constexpr int32_t D3DERR_COLORKEYATTACHED = MakeDDResult(2050);
constexpr int32_t D3DERR_VERTEXBUFFEROPTIMIZED = MakeDDResult(2060);
constexpr int32_t D3DERR_VBUF_CREATE_FAILED = MakeDDResult(2061);
constexpr int32_t D3DERR_VERTEXBUFFERLOCKED = MakeDDResult(2062);
constexpr int32_t D3DERR_VERTEXBUFFERUNLOCKFAILED = MakeDDResult(2063);
constexpr int32_t D3DERR_ZBUFFER_NOTPRESENT = MakeDDResult(2070);
constexpr int32_t D3DERR_STENCILBUFFER_NOTPRESENT = MakeDDResult(2071);
constexpr int32_t D3DERR_WRONGTEXTUREFORMAT = MakeDDResult(2072);
constexpr int32_t D3DERR_UNSUPPORTEDCOLOROPERATION = MakeDDResult(2073);
constexpr int32_t D3DERR_UNSUPPORTEDCOLORARG = MakeDDResult(2074);
constexpr int32_t D3DERR_UNSUPPORTEDALPHAOPERATION = MakeDDResult(2075);
constexpr int32_t D3DERR_UNSUPPORTEDALPHAARG = MakeDDResult(2076);
constexpr int32_t D3DERR_TOOMANYOPERATIONS = MakeDDResult(2077);
constexpr int32_t D3DERR_CONFLICTINGTEXTUREFILTER = MakeDDResult(2078);
constexpr int32_t D3DERR_UNSUPPORTEDFACTORVALUE = MakeDDResult(2079);
constexpr int32_t D3DERR_CONFLICTINGRENDERSTATE = MakeDDResult(2081);
constexpr int32_t D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeDDResult(2082);
constexpr int32_t D3DERR_TOOMANYPRIMITIVES = MakeDDResult(2083);
constexpr int32_t D3DERR_INVALIDMATRIX = MakeDDResult(2084);
constexpr int32_t D3DERR_CONFLICTINGTEXTUREPALETTE = MakeDDResult(2086);
constexpr int32_t D3DERR_INVALIDSTATEBLOCK = MakeDDResult(2100);
constexpr int32_t D3DERR_INBEGINSTATEBLOCK = MakeDDResult(2101);
constexpr int32_t D3DERR_NOTINBEGINSTATEBLOCK = MakeDDResult(2102);
// Numbers start again in this facility: 10 here is 0x8878000A, while DDERR_CANNOTATTACHSURFACE is
// 0x8876000A. The low word alone does not identify an error.
constexpr int32_t DSERR_ALLOCATED = MakeDSResult(10);
constexpr int32_t DSERR_CONTROLUNAVAIL = MakeDSResult(30);
constexpr int32_t DSERR_INVALIDCALL = MakeDSResult(50);
constexpr int32_t DSERR_PRIOLEVELNEEDED = MakeDSResult(70);
constexpr int32_t DSERR_BADFORMAT = MakeDSResult(100);
constexpr int32_t DSERR_NODRIVER = MakeDSResult(120);
// Not an alias of DDERR_ALREADYINITIALIZED: this is 0x88780082 and that is 0x88760005, so a test
// for one misses the other.
constexpr int32_t DSERR_ALREADYINITIALIZED = MakeDSResult(130);
constexpr int32_t DSERR_BUFFERLOST = MakeDSResult(150);
constexpr int32_t DSERR_OTHERAPPHASPRIO = MakeDSResult(160);
constexpr int32_t DSERR_UNINITIALIZED = MakeDSResult(170);

// Other names of the shared system codes.
constexpr int32_t E_NOTIMPL = DDERR_UNSUPPORTED;
// An alias equals its source in value, so a switch that lists both as case labels does not
// compile, and a lookup from code to name cannot tell which name was returned.
constexpr int32_t DSERR_UNSUPPORTED = DDERR_UNSUPPORTED;
// CreateDirect3D returns this when the DirectDraw object is null or the configuration turns
// Direct3D off.
constexpr int32_t E_NOINTERFACE = DSERR_NOINTERFACE;
constexpr int32_t E_FAIL = DSERR_GENERIC;
// The same value as E_FAIL, 0x80004005. Clear and DrawPrimitive return it when an SDL drawing call
// fails.
constexpr int32_t DDERR_GENERIC = DSERR_GENERIC;
constexpr int32_t CLASS_E_NOAGGREGATION = DSERR_NOAGGREGATION;
constexpr int32_t CO_E_NOTINITIALIZED = DDERR_NOTINITIALIZED;
// CreateTextureSurface turns a std::bad_alloc into this code, with the output pointer left null.
constexpr int32_t DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr int32_t DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr int32_t E_INVALIDARG = DDERR_INVALIDPARAMS;
constexpr int32_t DSERR_INVALIDPARAM = DDERR_INVALIDPARAMS;

} // namespace platform

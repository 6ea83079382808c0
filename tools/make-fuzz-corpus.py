#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets that read our own formats into
tests/fuzz/corpus/<target>/: a few tiny valid inputs and slightly damaged ones
each. Every byte is made here. Run from anywhere; the folders are rewritten."""

import os
import shutil
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "corpus")


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def write(target, seeds):
    folder = os.path.join(ROOT, target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in seeds.items():
        if isinstance(data, str):
            data = data.encode("latin-1")
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


class Bits:
    """The game's bit stream: each value least significant bit first."""

    def __init__(self):
        self.bits = []

    def put(self, value, count):
        for i in range(count):
            self.bits.append((value >> i) & 1)
        return self

    def byte(self, value):
        return self.put(value, 8)

    def long(self, value):
        return self.put(value & 0xFFFFFFFF, 32)

    def raw(self, data):
        for b in data:
            self.byte(b)
        return self

    def command(self, code, updates=0):
        return self.put(updates, 4).put(0, 1).put(code, 5)

    def data(self):
        out = bytearray((len(self.bits) + 7) // 8)
        for i, bit in enumerate(self.bits):
            out[i // 8] |= bit << (i % 8)
        return bytes(out)


# ---------------------------------------------------------------- ini files


def ini():
    return {
        "sections": "[Game]\r\nLevel=3\r\nName = Tom \r\n[Sound]\r\nVolume=80\r\n",
        "comments": ";top\r\n[A]\r\n;about k\r\nk=v\r\nflag\r\n=nameless\r\n",
        "value-opens-section": "[A]\r\nk=[B]\r\nx=;note\r\n",
        "lone-line-ends": "[A]\r\nk=one\ntwo\rthree\r\n[B\r\n",
        "nul-inside": "[A]\r\nk=v\x00[B]\r\nz=1\r\n",
        "no-section": "k=v\r\n;c\r\n",
    }


# ---------------------------------------------------------------- XML


def xml():
    text = "<?xml version='1.0'?>\n<Font name=\"a b\" size='12'>\n <Glyph c='A'/>text &amp; more\n</Font>\n"
    return {
        "plain": b"\x00" + text.encode(),
        "utf16le": b"\x01" + text.encode("utf-16-le"),
        "utf16be": b"\x02" + text.encode("utf-16-be"),
        "utf8-bom": b"\x03" + "<a t='\u00e9\u4e00'>\u00ff</a>".encode(),
        "comments": b"\x80<!-- note --><a><!-- inner --></a>",
        "unclosed": b"\x00<a><b attr='1>text</a>",
        "bad-attribute": b"\x04<a x=1 y=\"2\" =z/>",
        "byte-reader": b"\x05<a>\xe9\xff</a>",
    }


# ---------------------------------------------------------------- resource manifests


def resources():
    def manifest(body):
        return '<?xml version="1.0"?>\n<ResourceManifest>\n<Resources id="Game">\n' + body + \
            "\n</Resources>\n</ResourceManifest>\n"

    every = manifest(
        '<SetDefaults path="images\\" idprefix="IMAGE_"/>\n'
        '<Image path="tiles.png" nopal a4r4g4b4 a8r8g8b8 ddsurface nobits nobits3d nobits2d minsubdivide\n'
        ' alphaimage="tiles_a.png" alphacolor="ff8000" variant="night" alphagrid="cell.png" rows="2" cols="3"\n'
        ' anim="pingpong" framedelay="4" begindelay="7" enddelay="9"/>\n'
        '<Image id="strip" path="strip.png" cols="4" anim="loop" perframedelay="3,,5," framemap="0,2,1,3"/>\n'
        '<Image id="canvas" path="!program"/>\n'
        '<Sound path="sounds/click.wav" volume="0.5" pan="-300"/>\n'
        '<Font id="sys" path="!sys:Arial" size="12" bold italic shadow underline />\n'
        '<Font id="text" path="fonts/text.txt" image="fonts/text.png" tags="big, bold"/>\n'
        '<Font id="copy" path="!ref:sys"/>')
    utf16 = manifest('<Image id="\u00e9" path="a.png"/><Sound path="\u4e00.wav"/>')
    return {
        "every-attribute": every,
        "utf8-bom": b"\xef\xbb\xbf" + utf16.encode("utf-8"),
        "utf16le": b"\xff\xfe" + utf16.encode("utf-16-le"),
        "utf16be": b"\xfe\xff" + utf16.encode("utf-16-be"),
        "two-groups": "<ResourceManifest><Resources id='A'><Image path='a.png'/></Resources>"
                      "<!-- c --><Resources id='a'><Image path='b.png'/></Resources></ResourceManifest>",
        "comment-inside": manifest('<Image path="a.png"><!-- x --></Image>'),
        # An odd last byte lets a redefinition replace the record.
        "defined-twice": manifest('<Image path="a.png"/><Image id="a" path="b.png" anim="once"/>') + "\r",
        "bad-anim": manifest('<Image path="a.png" anim="bounce"/>'),
        "no-cells": manifest('<Image path="a.png" rows="0" cols="-1"/>'),
        "long-animation": manifest('<Image path="a.png" cols="65536" anim="pingpong" enddelay="99999"/>'),
        "sum-overflow": manifest('<Image path="a.png" anim="once" perframedelay="2147483647,9" framemap="0,0"/>'),
        "long-default": manifest('<SetDefaults path="' + "d" * 1100 + '"/>'),
        "text-and-open": "<ResourceManifest>stray<Resources id='G'><Image path='a.png'/>",
    }


# ---------------------------------------------------------------- buffers


def buffer():
    return {
        "empty-loaded": bytes([0, 0]),
        "reads": bytes([4, 0, 1, 2, 3, 4, 0, 9, 1, 4, 2, 3, 5, 3, 8, 8, 6, 4]),
        "string": bytes([6, 0, 3, 0, ord("a"), ord("b"), ord("c"), 4, 4, 7]),
        "odd-bits": bytes([1, 0, 0xFF, 8, 8, 1, 0x85, 1, 0x05, 7, 3]),
    }


# ---------------------------------------------------------------- packs


def pak_record(name, size, time=0):
    return b"\x00" + bytes([len(name)]) + name + u32(size) + u32(time) + u32(time >> 32)


def pak():
    body = pak_record(b"a.txt", 5) + pak_record(b"data\\b.bin", 3, 0x01D2C3B4A5968778) + b"\x80" + b"hello" + b"\x01\x02\x03"
    header = u32(0xBAC04AC0) + u32(0)
    # The first byte picks whether the target adds the header itself (odd).
    return {
        "two-files": b"\x01" + body,
        "with-header": b"\x00" + header + body,
        "empty": b"\x01\x80",
        "size-past-end": b"\x01" + pak_record(b"big", 1000) + b"\x80" + b"xy",
        "bad-version": b"\x00" + u32(0xBAC04AC0) + u32(1) + b"\x80",
        "no-end-byte": b"\x01" + pak_record(b"a", 1),
    }


# ---------------------------------------------------------------- image-font descriptors


def fontdesc():
    base = (
        "SetDefaultPointSize 8;\n"
        "CreateLayer Main;\n"
        "LayerSetImage Main 'block.tga';\n"
        "LayerSetAscent Main 7;\n"
        "Define Chars ('A', 'B', ' ');\n"
        "LayerSetImageMap Main Chars ((0, 0, 4, 8), (4, 0, 4, 8), (8, 0, 4, 8));\n"
        "LayerSetCharWidths Main Chars (4, 4, 3);\n"
    )
    return {
        "one-layer": base,
        "shadow": base
        + "CreateLayer Shadow Main;\nLayerRequireTags Shadow ('SHADOW');\nLayerSetOffset Shadow (1, 1);\n"
        "LayerSetColorMult Shadow (0, 0, 0, 0.5);\nLayerSetKerningPairs Main ('AB') (-1);\n",
        "spans": "CreateLayer L;\nLayerSetImage L 'block.tga';\n"
        "CreateHorzSpanRectList R (0, 0, 12, 8) (4, 4, 4);\nLayerSetImageMap L ('a', 'b', 'c') R;\n"
        "SetCharMap ('A') ('a');\nLayerPointRange L 6 20;\nLayerSetPointSize L 8;\n",
        "unknown-command": base + "LayerSetNothing Main 1;\n",
        "rect-outside": "CreateLayer L;\nLayerSetImage L 'block.tga';\nLayerSetImageMap L ('A') ((10, 0, 40, 8));\n",
        "unterminated": "CreateLayer L;\nDefine X ('a', 'b'",
        "missing-image": "CreateLayer L;\nLayerSetImage L 'absent.tga';\n",
    }


# ---------------------------------------------------------------- character-width files


def fontwidths():
    return {
        "strip": "5 6\nA 4\nQ 3\nb 5\n",
        "one-line": "3 8 a 2 b 2 c 2 d 2 e 2 f 2",
        "missing-width": "5 6\nA 4\nB\nC 2\n",
        "space-only": "4\n",
        "negative-and-huge": "5 6\nA -4\nB 2147483647\nC 9\n",
        "not-numbers": "five six\nA 4\n",
    }


# ---------------------------------------------------------------- settings store


def registry():
    valid = (
        "; Settings store.\n"
        "\n[SOFTWARE\\FuzzGame]\n"
        '"Version"=dword:00000002\n'
        '"Name"=string:"Tom%00"\n'
        "\n[SOFTWARE\\FuzzGame\\Test3D]\n"
        '"DisplayGUID"=binary:00112233445566778899aabbccddeeff\n'
        '"Odd"=hex(7):0102\n'
    )
    return {
        "valid": valid,
        "crlf": valid.replace("\n", "\r\n"),
        "escapes": '[SOFTWARE\\FuzzGame\\a%5Cb]\n"%22q%25"=string:"%0A%FF"\n',
        "implied-parents": "[SOFTWARE\\FuzzGame\\One\\Two\\Three]\n\"v\"=dword:0000002a\n",
        "other-application": "[SOFTWARE\\Other]\n\"v\"=dword:00000001\n",
        "damaged-line": valid + "garbage\n",
        "byte-order-mark": "\xef\xbb\xbf" + valid,
        "bad-escape": '[SOFTWARE\\FuzzGame]\n"v"=string:"%G1"\n',
        "twice": '[SOFTWARE\\FuzzGame]\n"v"=dword:00000001\n"V"=dword:00000002\n',
    }


# ---------------------------------------------------------------- packed storage files


def packfile():
    def packed(content, unpacked=None, packed_size=None, stream=None):
        z = zlib.compress(content, 1) if stream is None else stream
        return u32(len(content) if unpacked is None else unpacked) + u32(len(z) if packed_size is None else packed_size) + z

    text = b"The quick brown fox jumps over the lazy dog. " * 4
    good = packed(text)
    return {
        "text": good,
        "empty": packed(b""),
        "binary": packed(bytes(range(256))),
        "truncated-stream": good[:-6],
        "wrong-size": packed(text, unpacked=len(text) + 1),
        "size-past-file": packed(text, packed_size=100000),
        "header-only": u32(0) + u32(0),
        "trailing-bytes": good + b"\x00\x01",
    }


# ---------------------------------------------------------------- demo files

# Command codes the playback reads.
REGISTRY_READ, REGISTRY_WRITE, REGISTRY_ERASE, SYNC, VIDEO_DATA, CLOSE = 11, 12, 13, 18, 23, 6


def demo_file(events, version=2, markers=None, product=b"1.0", seed=1234, end_update=40):
    out = u32(0x42BEEF78) + u32(version) + u32(seed) + u16(len(product)) + product
    if version >= 2:
        block = u32(len(markers or []))
        for name, update in markers or []:
            block += u16(len(name)) + name + u32(update)
        out += u32(len(block)) + block
    return out + u32(end_update) + events


def demo():
    events = (
        Bits()
        .command(VIDEO_DATA).byte(1).byte(60)
        .command(REGISTRY_READ).put(1, 1).long(1).long(4).raw(b"Tom\x00")
        .command(REGISTRY_READ, 2).put(1, 1).long(4).long(4).raw(u32(7))
        .command(REGISTRY_READ).put(0, 1)
        .command(REGISTRY_WRITE, 1).put(1, 1)
        .command(REGISTRY_ERASE).put(0, 1)
        .command(SYNC, 3).long(3).raw(b"abc")
        .command(CLOSE, 15)
        .data()
    )
    huge_read = Bits().command(REGISTRY_READ).put(1, 1).long(3).long(0xFFFFFFFF).raw(b"ab").data()
    huge_sync = Bits().command(SYNC).long(0x7FFFFFFF).put(0, 6).data()
    return {
        "session": demo_file(events, markers=[(b"Level 2", 300), (b"End", 900)]),
        "version1": demo_file(events, version=1),
        "other-product": demo_file(events, product=b"9.9"),
        "bad-magic": u32(0x12345678) + demo_file(events)[4:],
        "markers-past-end": demo_file(events)[:17] + u32(1000) + u32(0),
        "no-events": demo_file(b"", version=1),
        "huge-settings-answer": demo_file(huge_read),
        "huge-sync": demo_file(huge_sync),
    }


# ---------------------------------------------------------------- command lines


def cmdline():
    return {
        "demofile": '-demofile="/tmp/my demo.dmo" -record',
        "play": "-play",
        "values": "-changedir=/a -screensaver -x=1=2",
        "quoted": '"-a=b c"  =value ',
        "arguments": "-recnum=3\x00-demofile=a b\x00\x00-play",
        "open-quote": '-play "-demofile=x',
    }


# ---------------------------------------------------------------- what other programs hand over


def control_message(kind, body):
    """One control message as the kernel lays it out on a 64-bit machine: its
    length over the 16-byte header and the data, SOL_SOCKET, the kind, the
    data padded to 8 bytes."""
    return struct.pack("<Qii", 16 + len(body), 1, kind) + body + bytes(-len(body) % 8)


def credentials(uid):
    return control_message(2, struct.pack("<iII", 4242, uid, uid))  # SCM_CREDENTIALS


def descriptors(*fds):
    return control_message(1, b"".join(struct.pack("<i", fd) for fd in fds))  # SCM_RIGHTS


def nudge_input(datagram, control, flags=0):
    return bytes([flags, len(datagram)]) + datagram + control


def nudge():
    token = b"KorvoNudge/1"
    return {
        "nudge": nudge_input(token, credentials(1000)),
        "other-user": nudge_input(token, credentials(1001)),
        "no-credentials": nudge_input(token, b""),
        "cut-short": nudge_input(token, credentials(1000), flags=1),
        "descriptors": nudge_input(token, credentials(1000) + descriptors(5, 6, 7)),
        "longer": nudge_input(token + b"!", credentials(1000)),
        "lying-length": nudge_input(token, struct.pack("<Qii", 4096, 1, 1) + bytes(8)),
    }


def clipboard():
    # The first byte picks the field's limit and selection; the rest is the
    # clipboard's text.
    return {
        "latin": b"\x00Caf\xc3\xa9 \xc2\xbd",
        "beyond-latin": b"\x00na\xc3\xafve \xe2\x82\xac 5 \xf0\x9f\x80\x84",
        "lines": b"\x08first line\r\nsecond",
        "malformed": b"\x01\xc3\x28 \xe2\x82 \xff\xfe \xf8\x88\x80\x80\x80",
        "limited": b"\x29" + b"x" * 64,
        "control": b"\x0c\x01\x02\tTab\x7f",
    }


# ---------------------------------------------------------------- framework sound files


def riff_chunk(tag, body):
    return tag + u32(len(body)) + body


def fmt_chunk(channels, rate, bits, tag=1):
    align = channels * bits // 8
    return riff_chunk(b"fmt ", u16(tag) + u16(channels) + u32(rate) + u32(align * rate) + u16(align) + u16(bits))


def riff(chunks):
    return b"RIFF" + u32(len(chunks) + 4) + b"WAVE" + chunks


def wavsound():
    samples = bytes(range(64))
    scrambled = bytes(b ^ 0x5A for b in samples)
    dep = riff_chunk(b"dep ", u16(9) + b"tick.ogg\x00"[:9] + u32(0) + u32(0))
    long_dep = riff_chunk(b"dep ", u16(300) + b"n" * 10 + b"\x00" * 290 + u32(0) + u32(0))
    return {
        "plain": riff(fmt_chunk(1, 22050, 16) + riff_chunk(b"data", samples)),
        "stereo-8bit": riff(fmt_chunk(2, 8000, 8) + riff_chunk(b"data", samples)),
        "cache": riff(fmt_chunk(1, 44100, 16) + dep + riff_chunk(b"xor ", b"\x5a") + riff_chunk(b"data", scrambled)),
        "long-dep": riff(fmt_chunk(1, 8000, 8) + long_dep + riff_chunk(b"data", samples)),
        "odd-chunk-first": riff(riff_chunk(b"note", b"abc") + fmt_chunk(1, 8000, 8) + riff_chunk(b"data", samples)),
        "data-first": riff(riff_chunk(b"data", samples) + fmt_chunk(2, 8000, 8)),
        "not-pcm": riff(fmt_chunk(1, 8000, 16, 85) + riff_chunk(b"data", samples)),
        "data-too-long": riff(fmt_chunk(1, 8000, 8) + b"data" + u32(0xFFFFFFF0) + samples),
        "cut": riff(fmt_chunk(1, 8000, 8))[:30],
    }


def au(encoding, rate, channels, samples, offset=24, size=None):
    def be32(v):
        return struct.pack(">I", v & 0xFFFFFFFF)

    size = len(samples) if size is None else size
    return b".snd" + be32(offset) + be32(size) + be32(encoding) + be32(rate) + be32(channels) + samples


def ausound():
    samples = bytes(range(0, 256, 4))
    return {
        "mulaw": au(1, 8000, 1, samples),
        "linear": au(2, 11025, 2, samples),
        "encoding-3": au(3, 8000, 1, samples),
        "size-too-long": au(1, 8000, 1, samples, size=0x7FFFFFFF),
        "offset-past-end": au(2, 8000, 1, samples, offset=0xFFFFFF00),
        "header-only": au(1, 8000, 1, b"")[:20],
    }


# ---------------------------------------------------------------- WAV files


def wav_chunk(cid, body, pad=True):
    out = cid + u32(len(body)) + body
    if pad and len(body) % 2:
        out += b"\0"
    return out


def wav_fmt(channels, rate, bits, size=16):
    align = channels * (bits // 8)
    body = u16(1) + u16(channels) + u32(rate) + u32(rate * align) + u16(align) + u16(bits)
    if size >= 18:
        body += u16(0)
    body += bytes(range(0xC0, 0xC0 + max(0, size - len(body))))
    return body[:size]


def wave_riff(chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + u32(len(body)) + body


def wav():
    samples = b"".join(u16(i * 37) for i in range(40))
    fmt = wav_chunk(b"fmt ", wav_fmt(2, 22050, 16))
    claims_more = bytearray(wave_riff([fmt, wav_chunk(b"data", samples)]))
    claims_more[-len(samples) - 1] = 0x7F
    huge_skip = bytearray(wave_riff([wav_chunk(b"junk", bytes(4)), fmt, wav_chunk(b"data", samples)]))
    huge_skip[16:20] = b"\xf0\xff\xff\xff"
    return {
        "plain": wave_riff([fmt, wav_chunk(b"data", samples)]),
        "data-first": wave_riff([wav_chunk(b"data", samples), fmt]),
        "odd-junk": wave_riff([wav_chunk(b"LIST", b"abc"), fmt, wav_chunk(b"data", samples[:7])]),
        "fmt-14": wave_riff([wav_chunk(b"fmt ", wav_fmt(1, 8000, 8, 14)), wav_chunk(b"data", samples)]),
        "fmt-40": wave_riff([wav_chunk(b"fmt ", wav_fmt(1, 11025, 16, 40)), wav_chunk(b"data", samples)]),
        "data-claims-more": bytes(claims_more),
        "junk-claims-4gb": bytes(huge_skip),
        "no-data": wave_riff([fmt]),
    }


def sounddescr():
    """Sound descriptions: key=value lines of the sound library."""
    return {
        "effect": "WaveName=fx/click\nGroup=Effect\nVolume=-300\n",
        "music": "; the menu music\r\nWaveName = music/menu\r\nGroup = Music\r\nIsLoop = 1\r\n"
                 "IsStreamed = 1\r\n",
        "world-3d": "WaveName=world/bird\nGroup=World\nIs3D=1\nMuteAfterMaxDistance=1\n"
                    "Position=1.5,-2,3e1\nConeOrientation=0,0\nInsideConeAngle=30\nOutsideConeAngle=90\n"
                    "ConeOutsideVolume=-500\nMinDistance=0.5\nMaxDistance=40\nMode=1\n",
        "last-group-bad": "Group=Music\nWaveName=x\nGroup=Drums\n",
        "flags-zero": "IsLoop=1\nISLOOP=0\nPlayIfPlay=7\nDelAfterPlay=0\nGroup=interf\n",
        "odd-numbers": "Volume=99999999999999999999\nMinTime=-\nMaxDistance=1e999\nPosition=nan,inf,0x1p3\n"
                       "\tGroup\t=\tDialog \n   ;Volume=5\n=\n==\nGroup\n",
        "no-newline": "Group=World",
    }


def u64(v):
    return struct.pack("<Q", v & 0xFFFFFFFFFFFFFFFF)


def elf_with_notes(notes, align=4, elf_class=2):
    """A 64-bit little-endian ELF header, a PT_LOAD and a PT_NOTE program
    header, then the note segment."""
    notes_at = 64 + 2 * 56
    head = (b"\x7fELF" + bytes([elf_class, 1, 1]) + bytes(9) + u16(2) + u16(0x3E) + u32(1) + u64(0)
            + u64(64) + u64(0) + u32(0) + u16(64) + u16(56) + u16(2) + u16(64) + u16(0) + u16(0))
    load = u32(1) + u32(4) + bytes(48)
    note = u32(4) + u32(4) + u64(notes_at) + u64(notes_at) + u64(notes_at) + u64(len(notes)) \
        + u64(len(notes)) + u64(align)
    return head + load + note + notes


def elf_note(owner, kind, desc, align=4):
    def pad(b, start):
        return b + bytes((-(start + len(b))) % align)
    name = owner + b"\0"
    out = u32(len(name)) + u32(len(desc)) + u32(kind)
    out += pad(name, len(out))
    return out + pad(desc, len(out))


def versionstamp():
    stamp = elf_note(b"Korvo", 1, b"1.0.0\0")
    other = elf_note(b"GNU", 3, bytes(20))
    return {
        "stamped": elf_with_notes(stamp),
        "after-another-note": elf_with_notes(other + stamp),
        "wide-notes": elf_with_notes(elf_note(b"GNU", 5, bytes(12), 8) + elf_note(b"Korvo", 1, b"2.0\0", 8), 8),
        "no-terminator": elf_with_notes(elf_note(b"Korvo", 1, b"1.0.0")),
        "32-bit": elf_with_notes(stamp, elf_class=1),
        "text": "not a program\r\n",
    }


def trajectory_point(x, y, length, scale=1.0):
    return struct.pack("<iifffff", x, y, scale, 0.0, 1.0, 1.0, length)


def trajectory(name, points):
    raw = name.encode("latin-1")[:20].ljust(20, b"\0")
    return u32(len(points)) + raw + b"".join(trajectory_point(*p) for p in points)


def trajectories():
    road = trajectory("road1", [(0, 0, 100.0), (100, 0, 50.0), (150, 0, 0.0)])
    wave = trajectory("Pollen0", [(-50, 300, 190.0, 0.9), (140, 320, 188.0, 1.1), (330, 280, 0.0, 1.0)])
    two = u32(2) + road + wave
    return {
        "one-road": u32(1) + road,
        "two": two,
        "single-point": u32(1) + trajectory("dot", [(5, 5, 0.0)]),
        "count-too-big": u32(3) + road,
        "points-too-many": u32(1) + u32(9) + road[4:],
        "cut-short": two[:-5],
        "empty": b"",
    }


def effect_scenes():
    scene = (
        "[Main]\r\nTime=0.5\r\nX=10\r\nY=20\r\n"
        "[Item1]\r\nImage=IMAGE_SPARKLE\r\nNUMBER=0,12\r\nEMISSION_RANGE=0,1;1,0.5\r\nLIFE=0,0.3\r\n"
        "LIFE_VAR=0,0.1\r\nWIDTH=0,40\r\nHEIGHT=0,20\r\nSTART_SPREAD=0,6.28\r\nVELOCITY=0,2;1,0\r\n"
        "SIZE=0,0.5;1,1\r\nSIZE_VAR=0,0.2\r\nSPIN=0,0.1\r\nALPHA=0,255;1,0\r\n"
        "COLOR=0,0xFFFFF2C4;1,0xFFD9A93B\r\nDrawAdditive=1\r\nMOTION_RAND=0,1\r\nTANGENT_ACCEL=0,0.5\r\n"
        "PivotX=3\r\nAngleType=1\r\nLineIndex=0\r\nTrMoveItems=1\r\nTRAJECTORY_SPEED=0,1\r\n"
        "[Item2]\r\nImage=particles/glitter\r\nShape=2\r\nNUMBER=0,8\r\nLIFE=0,1\r\nALPHA=0,200\r\n"
        "WIDTH=0,30\r\nHEIGHT=0,30\r\nUseDeltaAngle=1\r\nSTART_DIRECTION=0,6.28\r\n"
    )
    lines = (
        "[Line1]\r\nType=0\r\nPoints=1.000000;0;0,0,100,0,200,50,\r\n"
        "[Line2]\r\nType=1\r\nPoints=1,400,300,200,150\r\n"
        "[Line3]\r\nType=2\r\nPoints=2,400,300,200,150\r\n"
        "[Line4]\r\nType=3\r\nPoints=1;1;0,0,100,0,100,100,\r\n"
    )
    return {
        "scene": scene + lines,
        "shapes": "[Item1]\r\nShape=3\r\nNUMBER=0,6\r\nALPHA=0,255\r\nWIDTH=0,50\r\nHEIGHT=0,30\r\n"
                  "[Item2]\r\nShape=1\r\nShapeName=IMAGE_SPARKLE\r\nNUMBER=0,4\r\nALPHA=0,255\r\n",
        "never-ending": "[Item1]\r\nNeverEnding=1\r\nNUMBER=0,3\r\nLIFE=0,0.05\r\nALPHA=0,90\r\n",
        "early-curve": "[Item1]\r\nNUMBER=0.5,10;0.2,0;0.2,4\r\nSIZE=0,1e30\r\nALPHA=0,900\r\n",
        "empty": "",
    }


# ---------------------------------------------------------------- UI files


def ui():
    styles = ("[Btn]\r\nType=Button\r\nNormalRect=0,0,120,48\r\nCOLOR_LABEL=0x80FFF6DE\r\nDoFinger=1\r\n"
              "[Lnk]\r\nType=Link\r\nAlign=0\r\n[Box]\r\nType=CheckBox\r\n")
    layout = ("[Main]\r\nPosition=400,300,200,100\r\n[Ok]\r\nType=Button\r\nDescription=Btn\r\nID=0x10\r\n"
              "Position=1,2,3,4\r\n[List]\r\nType=ListBox\r\nID=20\r\nPosition=0,0,50,60\r\n"
              "[Spot]\r\nType=Point\r\nX=3\r\nY=4\r\n[Label]\r\nType=NumberLabel\r\nAddToWidget=0\r\n")
    return {
        "styles-and-layout": styles + "\x00" + layout,
        "every-kind": "\x00" + "".join("[E%d]\r\nType=%s\r\nID=%d\r\n" % (i, kind, i) for i, kind in enumerate(
            ["DialogButton", "Button", "CheckBox", "RadioButton", "Slider", "Link", "NumberLabel", "Image",
             "Point", "ListBox", "Edit"])),
        "broken-values": "[S]\r\nType=Spinner\r\n\x00[A]\r\nType=Button\r\nPosition=1,x\r\nID=-\r\n"
                         "Description=Nowhere\r\n[B]\r\nType=Link\r\nDescription=Btn\r\n",
    }


def pagedpopup():
    # The comic's, the ending's and the histories' forms beside the stage
    # dialogs': one reader and one pop-up play them all.
    story_plain = ("[Main]\r\nPagesCount=2\r\nX=5\r\n[Page0]\r\nImage0=0,0,images/none\r\n"
                   "Text0=10,20,300,40,Comix00,2B2220,0,220,120\r\nText1=10,20,300,40,Comix01,80A8242C,0\r\n"
                   "[Page1]\r\nText0=1,2,3,4,Ending00,0,0,5,5,0,FONT_DEFAULT\r\n")
    story_rects = ("[Main]\r\nPagesCount=1\r\nRect0=1,2,300,40\r\nRect1=5,6\r\n[Page0]\r\n"
                   "Text0=0,Comix00,0,0,60,30\r\nText1=1,Comix01,0,0\r\nText2=9,Comix02,0,0\r\n")
    return {
        "story-plain-pages": story_plain,
        "story-rectangles": story_rects,
        "story-broken": "[Main]\r\nPagesCount=99999\r\n[Page0]\r\nText0=1,2\r\n[Page1]\r\nText0=,,,,,\r\n"
                        "Text1=0,0,1,1,K,zz,0,-9,-9\r\n",
        "plain-items": "[Main]\r\nPagesCount=2\r\nX=40\r\nY=300\r\n[Page0]\r\n"
                       "Text0=100,200,300,40,Hello,FF0000,0\r\nText1=1,2,3,4,Short,0xFF00FF00,0,20,10,0,FONT_DEFAULT\r\n"
                       "Image0=5,6,images/none\r\n[Page1]\r\nText0=50,60,200,40,Bye,0,0\r\n",
        "rectangles": "[Main]\r\nPagesCount=1\r\nRect0=270,420,300,60\r\nRect1=560,200,300\r\n[Page0]\r\n"
                      "Text0=0,DlgPond1,0x3A2A20,0,380,120\r\nText1=1,DlgPond2,0x1B5443,0,540,140,0,FONT_NUMBERS\r\n",
        "broken-items": "[Main]\r\nPagesCount=3\r\nRect0=1,2,3,4\r\n[Page0]\r\nText0=5,Key,0,0\r\n"
                        "Text1=-1,Key,0,0\r\nText2=0,Key\r\nText3=0,Key,0,0,-5\r\n[Page2]\r\nImage0=1\r\n",
        "huge-count": "[Main]\r\nPagesCount=2147483647\r\n",
    }


def helppages():
    return {
        "pages": "[Main]\r\nPagesCount=2\r\n[Page0]\r\nText0=232,176,560,40,HelpTitle1,0x8A2A22,0,FONT_DEFAULT16\r\n"
                 "Image0=664,250,IMAGE_GIRLDIALOG,40;20;140;220\r\n[Page1]\r\n"
                 "Text0=10,20,300,100,Welcome %s,0,-1\r\nImage0=1,2,images/tiles/face01\r\n",
        "stray-percent": "[Main]\r\nPagesCount=1\r\n[Page0]\r\nText0=1,2,3,4,100% %d%n %s %s %%,0,1\r\n",
        "broken-entries": "[Main]\r\nPagesCount=2\r\n[Page0]\r\nText0=1,2,3,4,Key,0\r\n"
                          "Text1=1,2,3,4,Key,0,0,IMAGE_TIP\r\nImage0=1,2,FONT_DEFAULT\r\nImage1=1,2,IMAGE_TIP,0;0;8\r\n",
    }


def bonuses():
    return {
        "defaults": "[Bonuses]\r\nTimeBonus=1000\r\nBonusSimple=150\r\nBonusSeason=400\r\nBonusFlower=350\r\n"
                    "BonusGold=500\r\nBonusMinigame=2000\r\n",
        "huge-and-negative": "[Bonuses]\r\nTimeBonus=2147483647\r\nBonusSimple=-5\r\nBonusSeason=99999999999\r\n"
                             "BonusGold=0x7fffffff\r\nBonusMinigame=-2147483648\r\n",
        "other-case-and-junk": "[bonuses]\r\nbonusgold=12abc\r\nTimeBonus=\r\n[Bonuses]\r\nBonusFlower= 7 \r\n",
        "no-section": "TimeBonus=5\r\n",
    }


def pers():
    return {
        "two-characters": "[Liang]\r\nX=620\r\nY=200\r\nMapX=410\r\nMapY=330\r\n[Sora]\r\nX=1\r\nY=2\r\n",
        "odd-values": "[A]\r\nX=-2147483649\r\nMapY=1e9\r\n[a]\r\nX=3\r\n[]\r\nY=4\r\n",
        "names-with-paths": "[../../etc]\r\nX=1\r\n[x/y\\z]\r\nMapX=2\r\n",
    }


def music():
    return {
        "two-lists": "[Music]\r\nList1=garden,river,night\r\nList2=tree\r\n",
        "empty-values": "[A]\r\nk=\r\nz=,,,\r\n[B]\r\nq=one,\r\n",
        "many-sections": "[C]\r\nb=x\r\n[a]\r\na=y,z\r\n[c]\r\nc=w\r\n",
    }


def texttable():
    return {
        "formats": "[Main]\r\nBestScore=Best score: %s\r\nLevelIndex=Level %d-%d\r\n"
                   "FileKeptAside=The file %s was damaged. Its bytes are kept as %s. %s\r\n"
                   "SaveFailedNoRoom=Your progress could not be saved in %s: the disk is full.\r\n",
        "wrong-placeholders": "[Main]\r\nLevelIndex=%s %s %s %n %%%\r\nBestTime=%99999999d %-d %02d\r\n"
                              "FileNotKeptAside=%d\r\nSaveFailed=%\r\n",
        "repeated-keys": "[A]\r\nOk=  OK  \r\n[B]\r\nOk=Fine\r\nCancel=\xe9t\xe9\r\n",
    }


def rooms():
    return {
        "two-rooms": "[Study]\r\nFolder=room/\r\nSets=cup,fan;key,cup\r\nEndX=500\r\nEndY=380\r\n"
                     "[Pavilion]\r\nFolder=missing/\r\nSets=a,b,c\r\n",
        "outside-folders": "[Up]\r\nFolder=../\r\n[Root]\r\nFolder=/etc/\r\n[Empty]\r\nSets=;;;\r\n",
        "odd-sets": "[Room]\r\nFolder=room/\r\nSets=,,;;cup,cup,cup;unknown\r\nEndX=-99999999999\r\n",
    }


def cardlists():
    return {
        "refused": "SDL Software (Dummy) by Example\x00\r\n  software (DUMMY)  \r\n",
        "accepted": "ATI Radeon 9800\x00\x00Radeon\nGeForce\n",
        "long-line": "Card " + "x" * 100 + "\x00\x00" + "y" * 4100 + "x\n",
        "empty-lists": "Anything\x00\x00",
    }


def save_string(text):
    data = text.encode("latin-1") if isinstance(text, str) else text
    return u16(len(data)) + data


def progress_record(seed, board):
    out = u32(100 * seed) + bytes([1, 0]) + u32(seed) + u32(3400 + seed) + u32(1) + u32(3)
    out += bytes([1, 1 if board else 0]) + u32(777) + bytes([1]) + u32(4) + u32(1) + u32(2)
    out += u32(2) + save_string("intro") + save_string("meet")
    out += u32(3) + u32(-1) + u32(2) + u32(0)
    out += u32(2) + u32(5) + u32(9)
    out += bytes(i % 3 for i in range(20)) + bytes(1 if i % 4 == 0 else 0 for i in range(22))
    out += u32(1) + u32(0) + u32(3000) + u32(5000) + bytes([1])
    if board:
        # Two tiles and one undo step of two entries.
        out += u32(2) + u32(2) + u32(6) + u32(8)
        out += bytes([1, 7, 0, 0, 0, 0, 0, 9, 3, 4, 2, 1])
        out += u32(1) + bytes([2, 1, 9, 0, 1, 9, 1])
    return out


def player_file(name, board=True):
    return save_string(name) + u32(85) + u32(40) + progress_record(1, False) + progress_record(2, board)


def users():
    return {
        "two-players": u32(2) + u32(1) + save_string("Ann") + save_string("Bob"),
        "nul-in-a-name": u32(2) + u32(0) + save_string(b"Ann\x00Zed") + save_string("Bob"),
        "top-bit-length": u32(1) + u32(0) + u16(0x8003) + b"Ann",
        "huge-count": u32(0xFFFFFFFF) + u32(0) + save_string("Ann"),
        "cut-in-a-name": (u32(2) + u32(5) + save_string("Mia") + save_string("Ann"))[:14],
    }


def playerfile():
    whole = player_file("Ann")
    return {
        "with-a-saved-board": whole,
        "no-board": player_file("Mia", False),
        "cut-short": whole[:60],
        "top-bit-name": u16(0x8003) + whole[2:],
        "huge-dialog-count": whole[:13 + 41] + u32(0x7FFFFFFF) + whole[13 + 45:],
    }


def scoretable():
    rows = b"".join(u32(10000 - 1000 * i) + u32(i) + u32(i % 3) + save_string("Player%d" % i) for i in range(10))
    return {
        "ten-rows": rows,
        "cut-in-a-name": u32(4200) + u32(1) + u32(2) + save_string("Ann") + u32(4100) + u32(1) + u32(1) + u16(0x7FFF),
        "near-the-top": u32(0x7FFFFFF0) + u32(0) + u32(0) + save_string(b"A\x00B") + rows[:40],
    }


def main():
    write("fuzz_ini", ini())
    write("fuzz_pagedpopup", pagedpopup())
    write("fuzz_helppages", helppages())
    write("fuzz_ui", ui())
    write("fuzz_xml", xml())
    write("fuzz_resources", resources())
    write("fuzz_buffer", buffer())
    write("fuzz_pak", pak())
    write("fuzz_fontdesc", fontdesc())
    write("fuzz_fontwidths", fontwidths())
    write("fuzz_registry", registry())
    write("fuzz_packfile", packfile())
    write("fuzz_demo", demo())
    write("fuzz_cmdline", cmdline())
    write("fuzz_wavsound", wavsound())
    write("fuzz_ausound", ausound())
    write("fuzz_wav", wav())
    write("fuzz_sounddescr", sounddescr())
    write("fuzz_versionstamp", versionstamp())
    write("fuzz_nudge", nudge())
    write("fuzz_clipboard", clipboard())
    write("fuzz_trajectories", trajectories())
    write("fuzz_effectscene", effect_scenes())
    write("fuzz_bonuses", bonuses())
    write("fuzz_pers", pers())
    write("fuzz_music", music())
    write("fuzz_texttable", texttable())
    write("fuzz_rooms", rooms())
    write("fuzz_cardlists", cardlists())
    write("fuzz_users", users())
    write("fuzz_playerfile", playerfile())
    write("fuzz_scoretable", scoretable())
    # fuzz_ogg: its seeds are encoded by tools/make-test-ogg.


if __name__ == "__main__":
    main()

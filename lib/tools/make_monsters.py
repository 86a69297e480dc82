#!/usr/bin/env python3
"""Lays out lib/game/r_info.txt from the bestiary below.

Every creature's name, symbol, colour, depth, rarity, kind, flags, spells and
description is written by hand in the roster.  This script only turns the
depth and the kind into hit dice, armour, speed, experience and the dice of
the blows, so that the numbers rise smoothly with depth and can be retuned in
one place.  Run it from the repository root:

    python3 lib/tools/make_monsters.py > lib/game/r_info.txt

Roster line:  index;name;symbol;colour;level;rarity;kind;flags;spells;text
  index   a number, or '-' to take the next free number after the previous
          record of the same depth band
  flags   race flag words, plus tuning words of the form key=value:
          spd=+N  hp=F (hit point factor)  ac=F  xp=F  aaf=N  sleep=N  wt=N
          blows=METHOD:EFFECT:NdS/...  body=w:t:a:f:h:l  drop=a:b:c:d
  spells  spell words, with 1_IN_n first when there are any
"""

import math
import sys

# Blows of each kind: method, effect, share of the depth's blow damage.
KINDS = {
    'player':   ([], '', (1, 1, 1, 2, 1, 1), 10, 20),
    'folk':     ([('HIT', 'HURT', .6)], 'MALE OPEN_DOOR', (1, 1, 1, 2, 1, 1), 10, 150),
    'beggar':   ([('BEG', '*', 0), ('TOUCH', 'EAT_GOLD', 0)], 'MALE OPEN_DOOR', (1, 1, 1, 2, 1, 1), 10, 130),
    'beast':    ([('CLAW', 'HURT', .8), ('CLAW', 'HURT', .8), ('BITE', 'HURT', 1.2)], 'ANIMAL DROP_CORPSE DROP_SKELETON BASH_DOOR', (0, 1, 0, 0, 1, 1), 30, 400),
    'canine':   ([('BITE', 'HURT', 1.0), ('BITE', 'HURT', .8)], 'ANIMAL DROP_CORPSE DROP_SKELETON', (0, 1, 0, 0, 1, 1), 20, 300),
    'cat':      ([('CLAW', 'HURT', .8), ('CLAW', 'HURT', .8), ('BITE', 'HURT', 1.0)], 'ANIMAL DROP_CORPSE DROP_SKELETON', (0, 1, 0, 0, 1, 1), 10, 250),
    'bird':     ([('BITE', 'HURT', .8), ('CLAW', 'HURT', .8)], 'ANIMAL CAN_FLY DROP_CORPSE', (0, 1, 0, 0, 1, 1), 20, 60),
    'bat':      ([('BITE', 'HURT', .8)], 'ANIMAL CAN_FLY RAND_50 DROP_CORPSE', (0, 1, 0, 0, 1, 1), 20, 30),
    'insect':   ([('BITE', 'HURT', .6), ('STING', 'POISON', .6)], 'ANIMAL WEIRD_MIND', (0, 1, 0, 0, 1, 1), 10, 20),
    'ant':      ([('BITE', 'HURT', .9)], 'ANIMAL WEIRD_MIND BASH_DOOR', (0, 1, 0, 0, 1, 1), 20, 40),
    'spider':   ([('BITE', 'POISON', 1.0), ('BITE', 'HURT', .8)], 'ANIMAL SPIDER WEIRD_MIND DROP_CORPSE', (0, 1, 0, 0, 1, 1), 20, 90),
    'snake':    ([('BITE', 'POISON', .8), ('CRUSH', 'HURT', 1.0)], 'ANIMAL DROP_CORPSE DROP_SKELETON', (0, 1, 0, 0, 1, 0), 40, 200),
    'reptile':  ([('BITE', 'HURT', 1.1), ('CLAW', 'HURT', .6)], 'ANIMAL DROP_CORPSE DROP_SKELETON', (0, 1, 0, 0, 1, 1), 30, 350),
    'rodent':   ([('BITE', 'HURT', .6)], 'ANIMAL DROP_CORPSE', (0, 1, 0, 0, 1, 1), 10, 20),
    'worm':     ([('CRAWL', 'POISON', .5)], 'ANIMAL STUPID WEIRD_MIND MULTIPLY', (0, 1, 0, 0, 1, 0), 10, 15),
    'centipede':([('BITE', 'HURT', .7), ('STING', 'HURT', .7)], 'ANIMAL WEIRD_MIND BASH_DOOR', (0, 1, 0, 0, 1, 1), 20, 60),
    'warrior':  ([('HIT', 'HURT', 1.0), ('HIT', 'HURT', 1.0)], 'MALE OPEN_DOOR BASH_DOOR DROP_60 DROP_CORPSE DROP_SKELETON', (1, 1, 2, 2, 1, 1), 20, 1500),
    'brute':    ([('HIT', 'HURT', 1.3), ('HIT', 'HURT', 1.3), ('BITE', 'HURT', .8)], 'MALE BASH_DOOR DROP_60 DROP_CORPSE DROP_SKELETON', (1, 1, 2, 2, 1, 1), 20, 2500),
    'giant':    ([('HIT', 'HURT', 1.8), ('HIT', 'HURT', 1.8)], 'GIANT MALE BASH_DOOR DROP_60 DROP_CORPSE DROP_SKELETON', (1, 1, 2, 2, 1, 1), 20, 5000),
    'mage':     ([('HIT', 'HURT', .5)], 'MALE OPEN_DOOR SMART DROP_90 DROP_CORPSE', (1, 1, 2, 2, 1, 1), 20, 1300),
    'priest':   ([('HIT', 'HURT', .7), ('HIT', 'HURT', .7)], 'MALE OPEN_DOOR SMART DROP_90 DROP_CORPSE', (1, 1, 2, 2, 1, 1), 20, 1400),
    'thief':    ([('HIT', 'HURT', .6), ('TOUCH', 'EAT_GOLD', 0)], 'MALE OPEN_DOOR DROP_60 DROP_CORPSE', (1, 1, 2, 2, 1, 1), 20, 1200),
    'skeleton': ([('HIT', 'HURT', 1.0), ('HIT', 'HURT', .8)], 'UNDEAD EVIL COLD_BLOOD EMPTY_MIND NO_FEAR NO_CONF NO_SLEEP IM_POIS BASH_DOOR OPEN_DOOR DROP_SKELETON', (1, 1, 2, 2, 1, 1), 20, 500),
    'zombie':   ([('HIT', 'HURT', 1.0), ('BITE', 'DISEASE', .6)], 'UNDEAD EVIL COLD_BLOOD EMPTY_MIND NO_FEAR NO_CONF NO_SLEEP IM_POIS BASH_DOOR STUPID DROP_CORPSE', (1, 1, 2, 2, 1, 1), 40, 1300),
    'ghost':    ([('TOUCH', 'TERRIFY', .2), ('WAIL', 'LOSE_WIS', .3)], 'UNDEAD EVIL COLD_BLOOD INVISIBLE PASS_WALL NO_FEAR NO_CONF NO_SLEEP IM_POIS IM_COLD RES_NETH', (0, 1, 0, 0, 1, 0), 10, 1),
    'wraith':   ([('HIT', 'HURT', 1.0), ('TOUCH', 'EXP_20', .4)], 'UNDEAD EVIL COLD_BLOOD NO_FEAR NO_CONF NO_SLEEP IM_POIS IM_COLD RES_NETH OPEN_DOOR BASH_DOOR HURT_LITE', (1, 1, 2, 2, 1, 1), 10, 800),
    'vampire':  ([('HIT', 'HURT', 1.0), ('BITE', 'EXP_40', .8)], 'UNDEAD EVIL COLD_BLOOD NO_FEAR NO_CONF NO_SLEEP IM_POIS IM_COLD RES_NETH OPEN_DOOR BASH_DOOR HURT_LITE REGENERATE', (1, 1, 2, 2, 1, 1), 10, 1500),
    'lich':     ([('TOUCH', 'EXP_40', .6), ('TOUCH', 'UN_POWER', .4), ('TOUCH', 'LOSE_INT', .4)], 'UNDEAD EVIL COLD_BLOOD SMART NO_FEAR NO_CONF NO_SLEEP IM_POIS IM_COLD RES_NETH OPEN_DOOR BASH_DOOR DROP_1D2 DROP_GOOD', (1, 1, 2, 2, 1, 1), 30, 1300),
    'dragon':   ([('CLAW', 'HURT', 1.0), ('CLAW', 'HURT', 1.0), ('BITE', 'HURT', 1.6)], 'DRAGON EVIL BASH_DOOR DROP_CORPSE DROP_SKELETON ONLY_GOLD DROP_2D2', (0, 1, 0, 0, 1, 1), 70, 20000),
    'drake':    ([('CLAW', 'HURT', .9), ('BITE', 'HURT', 1.2)], 'DRAGON BASH_DOOR DROP_CORPSE DROP_SKELETON DROP_60', (0, 1, 0, 0, 1, 1), 60, 6000),
    'demon':    ([('HIT', 'FIRE', 1.0), ('HIT', 'FIRE', 1.0), ('BITE', 'HURT', 1.0)], 'DEMON EVIL IM_FIRE NO_FEAR BASH_DOOR OPEN_DOOR', (1, 1, 2, 2, 1, 1), 40, 3000),
    'imp':      ([('BITE', 'HURT', .8), ('CLAW', 'HURT', .6)], 'DEMON EVIL IM_FIRE', (1, 1, 2, 2, 1, 1), 20, 300),
    'jelly':    ([('TOUCH', 'ACID', .8)], 'NEVER_MOVE STUPID EMPTY_MIND NO_FEAR NO_CONF NO_SLEEP', (0, 1, 0, 0, 0, 0), 99, 1000),
    'mold':     ([('SPORE', 'HURT', .6), ('SPORE', 'CONFUSE', .4)], 'NEVER_MOVE STUPID EMPTY_MIND NO_FEAR NO_CONF NO_SLEEP IM_POIS', (0, 1, 0, 0, 0, 0), 0, 500),
    'fungus':   ([('SPORE', 'CONFUSE', .3)], 'NEVER_MOVE STUPID EMPTY_MIND NO_FEAR NO_CONF NO_SLEEP IM_POIS', (0, 1, 0, 0, 0, 0), 0, 10),
    'hound':    ([('BITE', 'HURT', .8), ('BITE', 'HURT', .8), ('CLAW', 'HURT', .6)], 'ANIMAL FRIENDS BASH_DOOR DROP_CORPSE', (0, 1, 0, 0, 1, 1), 0, 600),
    'golem':    ([('HIT', 'HURT', 1.4), ('HIT', 'HURT', 1.4)], 'NONLIVING EMPTY_MIND COLD_BLOOD NO_FEAR NO_CONF NO_SLEEP IM_POIS BASH_DOOR', (1, 1, 2, 0, 1, 1), 10, 5000),
    'elemental':([('HIT', 'HURT', 1.2), ('TOUCH', 'HURT', .8)], 'NONLIVING EMPTY_MIND COLD_BLOOD NO_FEAR NO_CONF NO_SLEEP IM_POIS', (0, 1, 2, 0, 1, 0), 50, 800),
    'vortex':   ([('ENGULF', 'HURT', 1.0)], 'NONLIVING EMPTY_MIND NO_FEAR NO_CONF NO_SLEEP IM_POIS CAN_FLY RAND_50 BASH_DOOR', (0, 0, 0, 0, 0, 0), 0, 1),
    'angel':    ([('HIT', 'HURT', 1.3), ('HIT', 'HURT', 1.3), ('HIT', 'HURT', 1.3)], 'GOOD NO_FEAR NO_CONF NO_SLEEP OPEN_DOOR BASH_DOOR CAN_FLY SMART DROP_90', (1, 1, 2, 2, 1, 1), 30, 1800),
    'hydra':    ([('BITE', 'HURT', 1.0), ('BITE', 'HURT', 1.0)], 'ANIMAL BASH_DOOR DROP_CORPSE DROP_SKELETON ONLY_GOLD DROP_60', (0, 1, 0, 0, 2, 1), 20, 4000),
    'eye':      ([('GAZE', 'PARALYZE', .3)], 'NEVER_MOVE HURT_LITE NO_FEAR DROP_CORPSE', (0, 0, 0, 0, 1, 0), 10, 50),
    'mimic':    ([('BITE', 'HURT', 1.0), ('BITE', 'POISON', .8)], 'CHAR_CLEAR ATTR_CLEAR NEVER_MOVE COLD_BLOOD EMPTY_MIND NO_FEAR NO_CONF NO_SLEEP IM_POIS MIMIC', (0, 1, 0, 0, 0, 0), 0, 300),
    'fish':     ([('BITE', 'HURT', 1.0)], 'ANIMAL AQUATIC CAN_SWIM DROP_CORPSE', (0, 1, 0, 0, 1, 0), 10, 300),
    'squid':    ([('CRUSH', 'HURT', 1.2), ('BITE', 'HURT', 1.0)], 'ANIMAL AQUATIC CAN_SWIM DROP_CORPSE', (0, 1, 4, 0, 1, 0), 10, 2000),
    'tree':     ([('CRUSH', 'HURT', 1.4), ('CRUSH', 'HURT', 1.4)], 'NEVER_MOVE IM_POIS SUSCEP_FIRE NO_FEAR NO_CONF', (0, 1, 2, 0, 0, 0), 20, 8000),
    'horror':   ([('GAZE', 'INSANITY', .5), ('TOUCH', 'HURT', 1.0)], 'EVIL ELDRITCH_HORROR NO_FEAR NO_CONF NO_SLEEP BASH_DOOR', (0, 1, 4, 0, 1, 0), 10, 2000),
    'spirit':   ([('TOUCH', 'HURT', .6)], 'CAN_FLY INVISIBLE NO_FEAR NO_SLEEP', (0, 0, 0, 0, 0, 0), 20, 1),
    'summoner': ([], 'NEVER_MOVE NEVER_BLOW EMPTY_MIND NO_FEAR NO_CONF NO_SLEEP IM_POIS ANIMAL INVISIBLE', (0, 0, 0, 0, 0, 0), 0, 100),
}

BODY_NAMES = ('weapons', 'torsos', 'arms', 'fingers', 'heads', 'legs')

ROSTER = ""


def blow_dice(level, share):
    """Dice for one blow that carries the given share of the depth's damage."""
    if share <= 0:
        return 0, 0
    avg = (2 + 0.8 * level) * share
    sides = 4 if level < 10 else 6 if level < 25 else 8 if level < 50 else 10 if level < 90 else 12
    dice = max(1, round(2 * avg / (sides + 1)))
    if dice == 1 and avg < 2.5:
        sides = max(2, round(2 * avg - 1))
    return min(dice, 99), sides


def layout(line_no, fields):
    idx, name, sym, col, lvl, rar, kind, flags, spells, text = fields
    lvl = int(lvl)
    rar = int(rar)
    if kind not in KINDS:
        sys.exit('line %d: unknown kind %s' % (line_no, kind))
    blows, kflags, body, ksleep, kweight = KINDS[kind]
    opts = {}
    words = []
    for w in flags.split():
        if '=' in w:
            k, v = w.split('=', 1)
            opts[k] = v
        else:
            words.append(w)
    unique = 'UNIQUE' in words
    kw = kflags.split()

    def is_drop(w):
        return (w.startswith('DROP_') or w.startswith('ONLY_')) and w not in ('DROP_CORPSE', 'DROP_SKELETON')
    # A record that names its own treasure, or carries none, replaces the kind's.
    if 'NODROP' in words or any(is_drop(w) for w in words):
        kw = [w for w in kw if not is_drop(w)]
    removed = set(w[1:] for w in words if w.startswith('-'))
    if 'NOSEX' in words:
        removed.add('MALE')
    all_flags = []
    for w in kw + words:
        if w in ('NODROP', 'NOSEX') or w.startswith('-') or w in removed or w in all_flags:
            continue
        all_flags.append(w)
    if unique and 'FORCE_MAXHP' not in all_flags:
        all_flags.append('FORCE_MAXHP')

    hpmul = float(opts.get('hp', 1))
    avg_hp = (6 + 5 * lvl + lvl * lvl / 4.0) * hpmul * (2.5 if unique else 1)
    if lvl == 0:
        avg_hp = 4 * hpmul
    hside = max(4 if lvl < 5 else 8 if lvl < 20 else 10, math.ceil(2 * avg_hp / 255))
    hdice = max(1, round(2 * avg_hp / (hside + 1)))
    speed = 110 + lvl // 8 + int(opts.get('spd', 0))
    speed = max(100, min(speed, 150))
    ac = max(1, round((3 + 1.3 * lvl) * float(opts.get('ac', 1))))
    aaf = int(opts.get('aaf', 20 if lvl < 40 else 30))
    sleep = int(opts.get('sleep', ksleep))
    weight = int(opts.get('wt', kweight))
    exp = max(1, round((1 + 2 * lvl + 0.6 * lvl * lvl) * float(opts.get('xp', 1)) * (3 if unique else 1)))
    if lvl == 0:
        exp = int(opts.get('xpv', 0))

    out = []
    out.append('N:%s:%s' % (idx, name))
    out.append('G:%s:%s' % (sym, col))
    out.append('I:%d:%dd%d:%d:%d:%d' % (speed, hdice, hside, aaf, ac, sleep))
    out.append('W:%d:%d:%d:%d' % (lvl, rar, weight, exp))
    if 'blows' in opts:
        for b in opts['blows'].split('/'):
            if b:
                out.append('B:' + b)
    else:
        for method, effect, share in blows:
            d, s = blow_dice(lvl if not unique else lvl + 5, share)
            out.append('B:%s:%s:%dd%d' % (method, effect, d, s))
    if 'body' in opts:
        body = tuple(int(x) for x in opts['body'].split(':'))
    if len(body) != 6 or body[0] > body[2]:
        sys.exit('line %d: bad body %s' % (line_no, body))
    if any(body):
        out.append('E:%d:%d:%d:%d:%d:%d' % body)
    if 'drop' in opts:
        out.append('O:' + opts['drop'])
    line = ''
    for w in all_flags:
        if line and len(line) + len(w) > 68:
            out.append('F:' + line)
            line = ''
        line = w if not line else line + ' | ' + w
    if line:
        out.append('F:' + line)
    sp = spells.split()
    line = ''
    for w in sp:
        if line and len(line) + len(w) > 68:
            out.append('S:' + line)
            line = ''
        line = w if not line else line + ' | ' + w
    if line:
        out.append('S:' + line)
    out.append('D:' + text.strip())
    return int(idx), lvl, out


def main():
    records = []
    band_next = {}
    taken = set()
    rows = []
    for n, raw in enumerate(ROSTER.splitlines(), 1):
        raw = raw.strip()
        if not raw or raw.startswith('#'):
            continue
        fields = [f.strip() for f in raw.split(';', 9)]
        if len(fields) != 10:
            sys.exit('line %d: %d fields: %s' % (n, len(fields), raw))
        rows.append((n, fields))
        if fields[0] != '-':
            if int(fields[0]) in taken:
                sys.exit('line %d: index %s twice' % (n, fields[0]))
            taken.add(int(fields[0]))
    # Free numbers follow the depth: a shallow creature gets a low number.
    last = 0
    auto = sorted((r for r in rows if r[1][0] == '-'), key=lambda r: (int(r[1][4]), r[0]))
    for n, fields in auto:
        lvl = int(fields[4])
        want = max(last + 1, 1 + 6 * lvl if lvl <= 130 else 781 + 2 * (lvl - 130))
        while want in taken:
            want += 1
        if want >= 1151:
            sys.exit('line %d: no free number left' % n)
        fields[0] = str(want)
        taken.add(want)
        last = want
    for n, fields in rows:
        records.append(layout(n, fields))
    records.sort()
    print('# The bestiary of the world: every race that walks, crawls, swims or')
    print('# drifts through the wilds, the towns and the depths.')
    print('#')
    print('# N:index:name   G:symbol:colour   I:speed:hit dice:vision:armour:alertness')
    print('# W:depth:rarity:weight:experience   B:method:effect:damage (up to four)')
    print('# E:weapon hands:torsos:arms:fingers:heads:legs   O:drop shares')
    print('# F:race flags   S:1_IN_n | spells   D:description')
    print('# Number 1151 stays free: the ghost of a fallen character takes it.')
    print()
    print('V:4.4.0')
    for idx, lvl, out in records:
        print()
        print('\n'.join(out))


# ---------------------------------------------------------------- the town
ROSTER += """
0;Player;@;w;0;0;player;;;The body every character is born with: two hands, a head, and a great deal of ambition.
-;Mud-splashed urchin;t;D;0;1;folk;-MALE NOSEX RAND_25 WILD_TOWN xpv=1 blows=TOUCH:EAT_FOOD:0d0;;A barefoot child of the gutters, all elbows and quick fingers, who will follow you for a crust of bread.
-;Whining alms-seeker;t;o;0;1;beggar;RAND_25 WILD_TOWN xpv=1;;He rattles a dented cup under your nose and recites a long tale of misfortune that changes every time he tells it.
-;Tipsy cooper;t;U;0;2;folk;RAND_50 WILD_TOWN xpv=1 blows=HIT:HURT:1d2/MOAN:*:0d0;;A barrel-maker who has sampled too much of what his barrels held. He sways, hiccups and swings at shadows.
-;Lantern-snatcher;t;s;0;2;folk;RAND_25 WILD_TOWN xpv=2 blows=TOUCH:EAT_LITE:0d0;;A thin figure who loiters by the gates after dusk, waiting to pinch the oil from careless travellers' lamps.
-;Cutpurse of the lanes;t;b;0;2;thief;WILD_TOWN xpv=3 spd=+5;;Polite, smiling and very interested in the weight of your belt pouch. By the time you notice, he is two streets away.
-;Stray cur;C;U;0;1;canine;RAND_25 WILD_TOWN FRIENDS xpv=1;;A rib-thin mongrel with a torn ear. It runs with a pack of its kind through the alleys, snapping at heels.
-;Alley tom;f;D;0;2;cat;RAND_50 WILD_TOWN xpv=1;;A battle-scarred tomcat, king of the rubbish heaps, who resents any visitor to his kingdom.
-;Garrulous fishwife;t;y;0;2;folk;FEMALE -MALE RAND_25 WILD_TOWN xpv=1 blows=INSULT:*:0d0/INSULT:*:0d0;;She has an opinion on your boots, your haircut and your mother, and she shares all three at the top of her voice.
-;Idle apprentice;t;g;0;1;folk;RAND_25 WILD_TOWN xpv=1 blows=HIT:HURT:1d3;;A lad who ought to be at his master's bench. He has decided that bothering adventurers is more fun.
-;Crossroads pedlar;t;u;0;2;folk;WILD_TOWN xpv=2 blows=HIT:HURT:1d3/TOUCH:EAT_ITEM:0d0;;He sells ribbons, cures and lucky charms from a tray, and takes back rather more than he sells.
-;Market watchman;t;B;0;3;warrior;WILD_TOWN GOOD xpv=4 blows=HIT:HURT:1d6/HIT:HURT:1d4;;A stout member of the town watch in a dented cap, who keeps order with a cudgel and a loud voice.
-;Gutter rat;r;D;0;1;rodent;RAND_50 WILD_TOWN FRIENDS xpv=1;;A sleek brown rat that has grown fat on the market's leavings and bold from never being caught.
-;Grey square pigeon;B;s;0;2;bird;RAND_50 WILD_TOWN FRIENDS xpv=1 blows=BITE:HURT:1d1;;A plump pigeon that struts about the square as if it owned the place. It pecks when it is not fed.
-;Retired sell-sword;t;W;0;3;warrior;WILD_TOWN xpv=3 blows=HIT:HURT:1d5/MOAN:*:0d0;;An old mercenary with more scars than teeth, who tells anyone within reach about the battles of his youth.
-;Washerwoman with a paddle;t;w;0;3;folk;FEMALE -MALE WILD_TOWN xpv=2 blows=HIT:HURT:1d4;;Her paddle has beaten the dirt out of a thousand shirts and she is perfectly willing to use it on you.
971;Lamplighter of the Crossroads;t;y;0;4;folk;WILD_TOWN GOOD NEVER_BLOW xpv=5 blows=;;An ancient, cheerful man with a long pole and a bag of wicks. He keeps the lamps of the crossroads burning and has done so longer than anyone can remember.
"""
# ---------------------------------------------------------------- depths 1 to 10
ROSTER += """
-;Meadow vole;r;u;1;1;rodent;WILD_GRASS WILD_ONLY RAND_25;;A round little grass-eater that bolts between the tussocks. It bites when cornered, and only then.
-;Cellar slime;j;g;1;1;jelly;IM_ACID HURT_LITE;;A sheet of green ooze that seeps across damp flagstones. Whatever it touches starts, slowly, to dissolve.
-;Pale grub;w;w;1;1;worm;HURT_LITE;;A fat white larva, blind and soft, that wriggles out of rotten timber in great numbers.
-;Squeaking gloomrat;r;D;1;1;rodent;FRIENDS RAND_25;;A dark, greasy rat with oversized eyes, used to tunnels where no sunlight has ever reached.
-;Yellow puffball;,;y;1;1;fungus;blows=SPORE:CONFUSE:1d2;;A swollen yellow toadstool. Step too close and it bursts into a cloud of dizzying dust.
-;Brindled jackal;C;U;1;1;canine;FRIENDS WILD_GRASS WILD_WASTE spd=+0;;A lean, striped scavenger of the open plains. One alone is a nuisance; they are never alone.
-;Tallgrass adder;J;g;1;2;snake;WILD_GRASS RAND_25 ac=2;;A thin green snake that lies still in long grass until a careless foot comes near.
-;Poltergeist;G;W;3;1;ghost;RAND_50 RAND_25 spd=+20 blows=TOUCH:TERRIFY:0d0;1_IN_15 BLINK;A mischievous restless spirit that hurls pots, slams doors and giggles in the dark. It is fast and hard to pin down.
-;Hedge-priest;p;w;2;2;priest;GOOD WILD_GRASS WILD_WOOD;1_IN_12 BLINK SCARE;A wandering man of faith with a staff and a patched habit, who preaches to anyone and trusts no one.
-;Tussock beetle;K;u;2;1;insect;WILD_GRASS blows=BITE:HURT:1d4;;A beetle the size of a fist with a shell like polished wood and pincers that pinch hard.
-;Bramble fox;C;r;2;2;canine;WILD_WOOD WILD_ONLY RAND_25;;A russet fox with burrs caught in its brush, quick to snap and quicker to run.
-;Bark spider;S;u;2;1;spider;WILD_WOOD FRIENDS;;A brown spider flattened like a strip of bark. Colonies of them cover the trunks of old trees.
-;Shale skink;R;s;2;1;reptile;WILD_WASTE WILD_ONLY;;A grey lizard that suns itself on broken rock and vanishes into cracks at the first shadow.
-;Bog leech;w;D;2;1;worm;WILD_SWAMP IM_POIS blows=BITE:HURT:1d3;;A slick black leech as long as a forearm. Where there is one in the water there are dozens.
-;Marsh gnat swarm;I;s;2;2;insect;WILD_SWAMP RAND_50 FRIENDS MULTIPLY blows=BITE:HURT:1d2;;A humming cloud of biting gnats that rises from stagnant water whenever something warm wanders by.
-;Drip mold;m;B;2;1;mold;IM_COLD blows=SPORE:COLD:1d4;;A blue-grey crust that grows where water drips from the ceiling. Its spores are cold as a cellar in winter.
-;Novice cutthroat;p;D;2;2;thief;WILD_TOWN WILD_GRASS;;A young footpad who has left the town alleys for richer pickings on the road and in the shallow caves.
-;Apprentice hedge-wizard;p;R;3;2;mage;;1_IN_12 BLINK MISSILE;A student of magic who failed his examinations and now practises on passing adventurers instead.
-;Kobold scrapper;k;G;3;1;warrior;FRIENDS;;A squat, scaly kobold in a stolen helmet, eager to prove itself by mobbing anything smaller than a house.
-;Skeleton kobold;s;w;5;1;skeleton;;;The rattling bones of a kobold, animated by some petty necromancer and sent to guard nothing in particular.
-;Cave spider;S;D;3;1;spider;FRIENDS spd=+10 blows=BITE:HURT:1d4;;A small black spider that hunts in swarms through the narrow passages, fast as thought and hungry as sin.
-;Ruddy toad;R;r;3;1;reptile;WILD_SWAMP blows=BITE:POISON:1d3;;A warty red toad whose skin weeps a stinging venom. Its croak carries across the marsh.
-;Prairie kite;B;U;3;2;bird;WILD_GRASS WILD_ONLY;;A tawny hawk that hovers above the grassland and drops like a stone onto anything small and slow.
-;Floating gazer;e;o;3;1;eye;blows=GAZE:PARALYZE:1d2;;A bloated orange eye that drifts at head height. Meet its stare and your limbs forget how to move.
-;Copperhead asp;J;o;4;2;snake;WILD_WOOD WILD_WASTE;;A coppery snake with a wedge-shaped head and a bite that burns for days.
-;Green glutton ghost;G;g;5;1;ghost;RAND_50 spd=+20 blows=TOUCH:EAT_FOOD:0d0;;A bloated green phantom that drifts straight for your pack, seeking the meals it never finished in life.
-;Snaga;o;U;6;1;warrior;ORC EVIL FRIENDS HURT_LITE;;The smallest and meanest of the orc-kind, a hunched thing with a rusty blade and a grudge against everything.
-;Cave orc;o;G;7;1;warrior;ORC EVIL FRIENDS ESCORT;;A broad-shouldered orc of the deep warrens, dark-skinned and squinting. Cave orcs fight in great howling mobs.
-;Hill orc;o;y;8;1;warrior;ORC EVIL FRIENDS;;A tough orc of the hill-forts, used to raiding in daylight under a grey sky. It carries a notched axe.
-;Ashen sparrowhawk;B;s;4;2;bird;WILD_WASTE WILD_ONLY spd=+10;;A grey raptor of the dry lands that strikes from the glare of the sun.
-;Grave-digger's hound;C;D;4;2;canine;FRIENDS;;A lean black dog that was once kept to guard a cemetery. Its pack still roams the barrows, hungry.
-;Gloom moth;I;D;4;2;insect;RAND_50 blows=BITE:BLIND:1d2;;A moth as wide as a hand with dusty wings that smear the eyes and leave a traveller stumbling blind.
-;Marsh wisp;y;y;4;2;spirit;WILD_SWAMP HAS_LITE RAND_50 blows=TOUCH:ELEC:1d4;1_IN_9 BLINK;A dancing yellow light over the reeds that leads the unwary into deep water, and stings those who follow too close.
-;Tunnel centipede;c;u;4;1;centipede;;;A brown centipede a yard long. Its dozens of legs make a dry rustle as it slides over the stones.
-;Moaning spirit;G;W;9;2;ghost;RAND_25 blows=WAIL:TERRIFY:0d0/TOUCH:LOSE_WIS:1d6;1_IN_15 TPORT SCARE;A forlorn shade whose endless lament drains the will of anyone who listens.
-;Lost soul;G;B;8;1;ghost;RAND_50 blows=HIT:HURT:2d2/TOUCH:LOSE_WIS:0d0;1_IN_15 TPORT DRAIN_MANA;A pale, confused spirit that has forgotten its name and the road home. It lashes out at the living in envy.
-;Skeleton orc;s;w;8;1;skeleton;ORC;;The yellowed bones of an orc, still holding the crude weapon it died with.
-;Smeagol;h;b;8;3;thief;UNIQUE INVISIBLE RAND_25 RAND_50 DROP_CHOSEN DROP_1D2 ONLY_GOLD spd=+20 blows=TOUCH:EAT_GOLD:1d4/BITE:HURT:1d4;;A wretched, soft-footed creature with huge pale eyes. It whispers to itself of a lost treasure and steals anything that glitters.
-;Hearthstone beetle;K;r;5;1;insect;blows=BITE:FIRE:1d4;;A beetle whose glowing red carapace was once prized for warming bedsheets. Its bite is hot as a coal.
-;Thicket boar;q;u;5;2;beast;WILD_WOOD WILD_GRASS blows=BUTT:HURT:2d4/BITE:HURT:1d4;;A bristling wild pig with tusks like daggers. It charges first and never thinks at all.
-;Fen crocodile;R;g;9;2;reptile;WILD_SWAMP CAN_SWIM blows=BITE:HURT:2d6/CRUSH:HURT:1d6;;A long, mud-coloured crocodile that lies in the reed beds with only its eyes above the water.
-;Ash-ridge vulture;B;D;5;2;bird;WILD_WASTE WILD_ONLY blows=BITE:DISEASE:1d4;;A bald-headed carrion bird that circles the waste, waiting for travellers to fall behind.
-;Rotwood creeper;m;g;5;2;mold;WILD_WOOD blows=SPORE:POISON:1d4/SPORE:POISON:1d4;;A carpet of livid green fungus on a fallen log, which breathes out poisonous spores when disturbed.
-;Kobold slinger;k;U;5;2;warrior;FRIENDS;1_IN_5 ARROW_1;A kobold with a leather sling and a pouch of sharp stones. It prefers to fight from the back of the crowd.
-;Chalk ant;a;w;5;1;ant;FRIENDS;;A white ant as big as a dog, hauling stones out of its warren without rest.
"""
# ---------------------------------------------------------------- depths 6 to 20
ROSTER += """
60;Hearth hound pup;C;o;2;3;canine;WILD_TOWN blows=BITE:HURT:1d4;;A clumsy, loyal puppy of the great hearth-dogs, all paws and enthusiasm. Raised right, it will guard its master to the last.
62;Tufted fen-cat;f;U;3;3;cat;WILD_SWAMP WILD_GRASS;;A small wild cat with ear tufts and webbed toes, at home among the reeds. Kittens taken young grow very attached.
127;Loyal wolfhound;C;s;7;3;canine;WILD_GRASS WILD_WOOD spd=+5;;A tall grey hound bred for hunting wolves. It is brave, tireless and fiercely devoted to the one who feeds it.
154;Yeti;Y;w;11;2;beast;IM_COLD WILD_MOUNTAIN blows=CLAW:HURT:1d6/CLAW:HURT:1d6/BITE:HURT:1d8 body=0:1:2:0:1:2;;A great white-furred ape of the snowfields that walks upright and hurls itself at intruders with a bellow.
160;Cave Bear;q;u;9;1;beast;WILD_WOOD WILD_MOUNTAIN blows=CLAW:HURT:1d8/CLAW:HURT:1d8/BITE:HURT:1d10;;A massive brown bear that dens in hillside caves and defends them with tooth and claw.
191;Grizzly Bear;q;U;15;2;beast;WILD_WOOD blows=CLAW:HURT:1d10/CLAW:HURT:1d10/BITE:HURT:2d8/CRUSH:HURT:2d6;;A humped, silver-tipped bear, larger than any man, whose swipe can fell a pony.
198;Panther;f;D;10;2;cat;WILD_WOOD spd=+10 blows=CLAW:HURT:1d8/CLAW:HURT:1d8/BITE:HURT:1d10;;A sleek black cat that drops from the branches without a sound. You see the eyes, and then the teeth.
207;Spring-keeper newt;R;B;7;2;reptile;CAN_SWIM IM_COLD blows=BITE:COLD:1d6/BITE:HURT:1d4;1_IN_8 BO_COLD;A glistening blue newt as long as a man. It dwells in wellsprings and resents anyone who drinks from them.
277;Trained war-hawk;B;y;13;3;bird;WILD_GRASS spd=+10 blows=BITE:HURT:1d8/CLAW:HURT:1d8;;A golden hawk with jesses still on its legs, trained by falconers to fly at the faces of their enemies.
303;Brook naiad;E;b;16;2;spirit;CAN_SWIM FEMALE IM_COLD RES_WATE -INVISIBLE blows=TOUCH:CONFUSE:1d8/HIT:HURT:2d6;1_IN_6 BO_WATE BLINK;A water spirit with river-weed hair who rises from pools to punish those who foul them.
900;Basin sprite;E;B;2;2;spirit;CAN_SWIM RES_WATE blows=TOUCH:HURT:1d3;1_IN_10 BLINK;A tiny spirit of still water, no taller than a cup, that splashes and nips those who steal its fountain's gift.
923;Wellspring guardian;E;U;17;2;elemental;CAN_SWIM IM_COLD RES_WATE blows=HIT:HURT:2d8/HIT:HURT:2d8;1_IN_8 BO_WATE;A shape of living water given arms by the spring it guards. It strikes with the weight of a river in flood.
925;Font warden;E;s;12;2;elemental;CAN_SWIM RES_WATE blows=HIT:HURT:1d10/TOUCH:COLD:1d6;;A silent column of water and moss that stands watch over sacred fountains and rises when they are taken from.
926;Reed-crowned kelpie;q;G;18;2;beast;CAN_SWIM EVIL RES_WATE blows=BITE:HURT:2d6/KICK:HURT:2d6/KICK:HURT:2d6;1_IN_9 BO_WATE;A horse of green water and weed. It offers a ride to the weary and drags its riders beneath the surface.
-;Blue horror;u;b;15;2;imp;FRIENDS RAND_25 blows=CLAW:HURT:1d6/CLAW:HURT:1d6;1_IN_10 BO_ELEC;A capering blue demon-thing with too many arms, which giggles as it claws.
-;Pink horror;u;p;20;2;imp;RAND_25 blows=CLAW:HURT:1d10/CLAW:HURT:1d10;1_IN_8 BO_FIRE BLINK;A shrieking pink demon that splits into blue horrors when it is slain, as if pain only made more of it.
-;Dark orc;o;D;11;1;warrior;ORC EVIL FRIENDS HURT_LITE;;A black-skinned orc of the lowest pits, cruel and cunning. It hates the light and everything that walks in it.
-;Half-orc;o;s;15;1;warrior;ORC EVIL FRIENDS;;Bred from orc and man in some foul breeding-pen, it is taller than its kin and untroubled by the sun.
-;Uruk;o;b;18;1;warrior;ORC EVIL FRIENDS NO_FEAR hp=1.5;1_IN_9 ARROW_2;A towering black orc of the great war-bands, armed and armoured as a soldier and afraid of nothing.
-;Orc tracker;o;u;12;2;warrior;ORC EVIL;1_IN_3 ARROW_1;A wiry orc that reads footprints like a book and shoots from the shadows with a short black bow.
-;Bloodfang orc captain;o;R;16;3;warrior;ORC EVIL ESCORT ESCORTS DROP_90 hp=1.8 blows=HIT:HURT:2d8/HIT:HURT:2d8/HIT:HURT:1d10;;A scarred veteran in a crested helm who leads a warband with whip and bellowed curses.
-;Zombified orc;z;s;10;1;zombie;ORC;;The shambling, rotting corpse of an orc, still trying to fight the battle that killed it.
-;Zombified human;z;w;13;1;zombie;;;A grey-skinned, slack-jawed dead man dragged up from his grave to lurch after the living.
-;Skeleton human;s;W;12;1;skeleton;;;A bare human skeleton in the rags of a shroud, armed with a rusted sword and moving with an eerie grace.
-;Mummified orc;z;U;16;2;zombie;ORC hp=1.4 blows=HIT:HURT:2d6/HIT:HURT:2d6;;An orc chieftain wrapped in tarred cloth and buried with ceremony. Something has disturbed its rest.
-;Kobold chieftain;k;r;11;3;warrior;ESCORT DROP_90 hp=1.6 blows=HIT:HURT:1d10/HIT:HURT:1d10;;A grizzled, heavy kobold in a coat of mismatched mail who leads its tribe by simply being the biggest.
-;Vine-throttler;m;G;8;2;mold;WILD_WOOD blows=CRUSH:HURT:1d8/CRUSH:HURT:1d8;;A knot of thorned creepers that coils around the limbs of anyone who brushes past it.
-;Ochre jelly-cap;,;o;6;1;fungus;blows=SPORE:HALLU:1d3;;A flat ochre mushroom that smells of honey. Its spores bring strange and vivid visions.
-;Weeping jelly;j;b;7;1;jelly;IM_COLD blows=TOUCH:COLD:1d6;;A quivering blue mound that sheds chill drops like tears. The cold of it numbs the hand that strikes it.
-;Amber icky thing;i;o;6;1;worm;-MULTIPLY RAND_50 blows=CRAWL:HURT:1d4;;A translucent orange blob that creeps along the floor leaving a sticky trail. It is more revolting than dangerous.
-;Mottled icky thing;i;U;9;1;worm;-MULTIPLY RAND_25 blows=CRAWL:POISON:1d6/CRAWL:HURT:1d4;;A blotched brown slug-thing that smells of rot and oozes a weak poison from its skin.
-;Grub-farmer goblin;k;g;6;2;warrior;EVIL FRIENDS;;A goblin of the kobold warrens who raises pale grubs for food and defends its herd with a pitchfork.
-;Cave troglodyte;h;u;9;1;warrior;EVIL FRIENDS HURT_LITE;;A stooped grey cave-dweller with milky eyes, who clubs anything that wanders into its tunnels.
-;Wandering minstrel;p;y;6;2;folk;WILD_GRASS WILD_TOWN blows=HIT:HURT:1d5/INSULT:*:0d0;1_IN_10 SCARE CONF;A travelling singer with a lute and a sharp tongue, who has learned a few tricks to escape unhappy audiences.
-;Swamp hag;p;G;12;2;mage;FEMALE -MALE EVIL WILD_SWAMP;1_IN_5 CONF SCARE BO_POIS BLINK;A bent old crone in a shawl of moss who brews poisons in her cauldron and curses travellers for sport.
-;Roadside brigand;p;u;8;1;warrior;WILD_GRASS WILD_WOOD FRIENDS EVIL;;A rough man with a cudgel and a mask, who works the lonely roads with his band.
-;Outlaw bowman;p;g;10;2;warrior;WILD_WOOD EVIL;1_IN_3 ARROW_1;A poacher turned highwayman, who can put an arrow through a purse-string at sixty paces.
-;Apostate acolyte;p;D;10;2;priest;EVIL;1_IN_5 SCARE CONF CURSE;A young priest who turned from his temple to darker gods, and is eager to show his new master's gifts.
-;Paladin of the Sun-Wheel;p;W;18;2;priest;GOOD hp=1.4 blows=HIT:HURT:2d8/HIT:HURT:2d8;1_IN_6 HEAL SCARE BLIND;A knight in white enamel armour who has sworn to cleanse the depths. He takes all who wander there for servants of the dark.
-;Gloom bat;b;D;8;1;bat;FRIENDS blows=BITE:HURT:1d6;;A leathery black bat that shrieks and swoops in the dark, never where you expect it.
-;Cave gnome trickster;h;v;9;2;mage;RAND_25;1_IN_4 BLINK TPORT DARKNESS;A tiny, grinning gnome in a floppy hat who teleports around you, snatching purses and laughing.
-;Dwarf prospector;h;U;10;2;warrior;DROP_60 ONLY_GOLD blows=HIT:HURT:1d10/HIT:HURT:1d8;;A stubborn dwarf with a pick over his shoulder who thinks every vein in these tunnels is his by right.
-;Moss-backed tortoise;R;G;9;2;reptile;WILD_SWAMP WILD_WOOD ac=3 spd=-10 blows=BITE:HURT:2d6;;A tortoise as big as a cart, grown over with moss. It is slow, patient and nearly impossible to hurt.
-;Long-legged cave cricket;I;u;7;1;insect;RAND_50 blows=BITE:HURT:1d4;;A pale cricket with legs twice its length that leaps out of the darkness with a dry chirp.
-;Red-banded centipede;c;r;7;1;centipede;;;A red and black centipede as long as a spear whose poisoned jaws can fell a pony.
-;Tunneling ant;a;u;8;1;ant;FRIENDS KILL_WALL;;A reddish ant with mandibles strong enough to chew through soft stone. Its workers open new passages constantly.
-;Fire ant;a;r;13;1;ant;FRIENDS IM_FIRE blows=BITE:FIRE:2d4;;A glossy red ant whose bite burns like a spark from the forge.
-;Bone-white spider;S;w;14;2;spider;FRIENDS;1_IN_8 BLIND;A bleached spider that lives among old bones and spits blinding venom.
-;Web-weaver matron;S;v;17;2;spider;FEMALE ESCORT ESCORTS hp=2;1_IN_6 S_SPIDER SLOW;A bloated purple spider whose web fills whole chambers. Her brood hurries to answer her drumming legs.
-;Harrier wolf;C;s;12;1;canine;FRIENDS WILD_WOOD WILD_GRASS spd=+10;;A lean grey wolf of the borderlands that hunts in silent packs and tires its prey before the kill.
-;Warg;C;D;16;1;canine;FRIENDS EVIL spd=+10 blows=BITE:HURT:1d10/BITE:HURT:1d10;;A huge, foul-tempered wolf of evil breed that serves as steed and hound to orc-kind.
-;Hoarfrost hound;Z;w;14;1;hound;IM_COLD blows=BITE:COLD:1d8/BITE:HURT:1d6;1_IN_10 BR_COLD;A white hound whose breath steams even in summer. Its pack runs in a ring of frost.
-;Cinder hound;Z;r;15;1;hound;IM_FIRE blows=BITE:FIRE:1d8/BITE:HURT:1d6;1_IN_10 BR_FIRE;A red-furred hound that leaves scorched pawprints. It bays fire when it corners its quarry.
-;Static hound;Z;b;16;1;hound;IM_ELEC blows=BITE:ELEC:1d8/BITE:HURT:1d6;1_IN_10 BR_ELEC;A blue hound whose fur crackles and stands on end. The air smells of a storm when its pack is near.
-;Blight hound;Z;g;17;1;hound;IM_POIS blows=BITE:POISON:1d8/BITE:HURT:1d6;1_IN_10 BR_POIS;A mangy green hound that drools a foul mist. Plants wither where its pack has passed.
-;Ogre brute;O;U;17;1;brute;GIANT EVIL FRIENDS;;A slope-browed ogre with a club made from a young tree. It is stupid, hungry and very strong.
-;Bog troll;T;g;19;1;brute;TROLL EVIL REGENERATE HURT_LITE WILD_SWAMP CAN_SWIM;;A green, weed-draped troll that lurks in swamp pools and drags down anything that wades too deep.
-;Stone-hide troll;T;s;20;1;brute;TROLL EVIL REGENERATE HURT_ROCK FRIENDS;;A grey troll with skin like weathered granite. It is slow to wake and terribly hard to put back to sleep.
-;Sewer troll;T;u;16;2;brute;TROLL EVIL REGENERATE HURT_LITE;;A stinking, hunched troll that lives in drains and cess-pits. Its claws carry every disease of the gutter.
-;Hagen, son of Alberich;h;o;28;3;warrior;UNIQUE DROP_CHOSEN DROP_1D2 DROP_GOOD hp=1.2 blows=HIT:HURT:3d8/HIT:HURT:3d8/HIT:HURT:3d6;1_IN_6 TPORT BLINK HEAL;A grim, dark-bearded dwarf who schemes for his father's hoard. His hammer is as heavy as his temper.
"""
# ---------------------------------------------------------------- dragons of every age
ROSTER += """
-;Verdigris whelp;d;g;10;2;drake;IM_ACID;1_IN_12 BR_ACID;A dragon hatchling with scales the colour of old copper. It already spits acid at anything that looks at it.
-;Stormscale whelp;d;b;11;2;drake;IM_ELEC;1_IN_12 BR_ELEC;A blue dragonling whose horns spark when it is angry, which is always.
-;Emberscale whelp;d;r;12;2;drake;IM_FIRE;1_IN_12 BR_FIRE;A small red dragon, hot to the touch, that smokes gently as it sleeps on its tiny hoard.
-;Rimescale whelp;d;w;11;2;drake;IM_COLD;1_IN_12 BR_COLD;A white dragonling that leaves frost on the stones it curls up on.
-;Blightscale whelp;d;G;13;2;drake;IM_POIS;1_IN_12 BR_POIS;A sickly green hatchling whose breath wilts moss and makes the eyes stream.
-;Prismatic whelp;d;v;16;3;drake;IM_ACID IM_ELEC IM_FIRE IM_COLD IM_POIS;1_IN_12 BR_ACID BR_ELEC BR_FIRE BR_COLD BR_POIS;A dragonling whose scales shift through every colour. It has not yet learned which breath it likes best, so it uses them all.
-;Young verdigris dragon;d;g;24;2;dragon;IM_ACID hp=0.9;1_IN_10 BR_ACID;A half-grown acid dragon, long as a wagon, already guarding a modest hoard of tarnished coins.
-;Young stormscale dragon;d;b;25;2;dragon;IM_ELEC hp=0.9;1_IN_10 BR_ELEC;A young blue dragon that nests where lightning has struck. The hairs on your arms rise when it is close.
-;Young emberscale dragon;d;r;27;2;dragon;IM_FIRE hp=0.9;1_IN_10 BR_FIRE;A young red dragon, vain and hot-tempered, whose breath can melt a shield.
-;Young rimescale dragon;d;w;25;2;dragon;IM_COLD hp=0.9;1_IN_10 BR_COLD;A young white dragon with a mane of icicles, lord of some frozen cavern.
-;Young blightscale dragon;d;G;26;2;dragon;IM_POIS hp=0.9;1_IN_10 BR_POIS;A young green dragon that lairs in fetid hollows and breathes a choking fog.
-;Mature verdigris dragon;d;g;37;2;dragon;IM_ACID;1_IN_9 BR_ACID SCARE;A full-grown acid dragon with a crest of green horn. Its lair is pitted and eaten by its breath.
-;Mature stormscale dragon;d;b;38;2;dragon;IM_ELEC;1_IN_9 BR_ELEC SCARE;A mature blue dragon that crackles with stored lightning and roars like thunder.
-;Mature emberscale dragon;d;r;40;2;dragon;IM_FIRE;1_IN_9 BR_FIRE SCARE;A great red dragon at the height of its strength. Its scales are hot as a kiln.
-;Mature rimescale dragon;d;w;38;2;dragon;IM_COLD;1_IN_9 BR_COLD SCARE;A mature white dragon whose every breath leaves a field of ice behind it.
-;Mature blightscale dragon;d;G;39;2;dragon;IM_POIS;1_IN_9 BR_POIS SCARE;A mature green dragon whose swamp-lair is littered with the bones of the choked.
-;Mature prismatic dragon;d;v;46;3;dragon;IM_ACID IM_ELEC IM_FIRE IM_COLD IM_POIS;1_IN_8 BR_ACID BR_ELEC BR_FIRE BR_COLD BR_POIS;A shimmering dragon whose scales ripple with five colours, each a different death.
-;Elder verdigris wyrm;D;g;62;2;dragon;IM_ACID SMART hp=1.2;1_IN_6 BR_ACID SCARE CONF;An ancient acid dragon, mottled green and black, whose hoard lies in a lake of its own making.
-;Elder stormscale wyrm;D;b;64;2;dragon;IM_ELEC SMART hp=1.2;1_IN_6 BR_ELEC SCARE CONF;A vast blue wyrm whose coming is heralded by flashes in the dark and the smell of burnt air.
-;Elder emberscale wyrm;D;r;67;2;dragon;IM_FIRE SMART hp=1.2;1_IN_6 BR_FIRE SCARE CONF;An enormous red wyrm, old beyond reckoning, that has burned cities for the joy of it.
-;Elder rimescale wyrm;D;w;63;2;dragon;IM_COLD SMART hp=1.2;1_IN_6 BR_COLD SCARE CONF;A colossal white wyrm that sleeps beneath a glacier of its own breath.
-;Elder blightscale wyrm;D;G;65;2;dragon;IM_POIS SMART hp=1.2;1_IN_6 BR_POIS SCARE CONF;An old green wyrm, bloated with venom, whose lair is a drowned and poisoned forest.
-;Elder prismatic wyrm;D;v;74;3;dragon;IM_ACID IM_ELEC IM_FIRE IM_COLD IM_POIS SMART hp=1.3;1_IN_5 BR_ACID BR_ELEC BR_FIRE BR_COLD BR_POIS;A wyrm of blinding many-coloured splendour that breathes whichever ruin it fancies.
-;Dusk wyrm;D;D;78;2;dragon;IM_COLD RES_NETH HURT_LITE SMART;1_IN_5 BR_DARK BR_NETH DARKNESS SCARE;A black dragon with a hide that drinks the light. It hunts in the dark places between the stars of the deep caves.
-;Chaos-born wyrm;D;v;88;2;dragon;IM_FIRE RES_DISE SMART ATTR_MULTI;1_IN_4 BR_CHAO BR_DISE BR_SOUN CONF;A dragon whose form will not hold still: its colours boil and its shape heaves as if it were always being reborn.
-;Aeon wyrm;D;B;104;2;dragon;IM_COLD IM_FIRE RES_TIME SMART;1_IN_4 BR_TIME BR_INER BR_NEXU SLOW TELE_TO;A pale dragon outside the run of years. It remembers the future and breathes the past.
-;Gravity wyrm;D;U;96;2;dragon;IM_ACID RES_NEXU SMART hp=1.2;1_IN_4 BR_GRAV BR_SHAR BR_SOUN;A squat, immense wyrm so heavy that the floor bows beneath it, and so is everything near it.
-;Starfire wyrm;D;y;115;2;dragon;IM_FIRE IM_ELEC RES_PLAS SMART hp=1.3;1_IN_4 BR_PLAS BR_LITE BR_FIRE BR_MANA;A dragon of white-gold fire that breathes the stuff of stars. Few have looked at it and kept their sight.
-;Primeval dragon-sire;D;R;126;2;dragon;IM_ACID IM_ELEC IM_FIRE IM_COLD IM_POIS RES_NETH RES_DISE SMART hp=1.5;1_IN_3 BR_FIRE BR_NETH BR_DISE BR_MANA BR_NUKE S_DRAGON;One of the first dragons, from whose clutches came all the lesser kinds. Its every breath is a different catastrophe.
"""
# ---------------------------------------------------------------- depths 20 to 45
ROSTER += """
279;Griffon;H;U;20;2;bird;WILD_MOUNTAIN spd=+10 hp=1.6 blows=BITE:HURT:2d6/CLAW:HURT:2d4/CLAW:HURT:2d4 body=0:1:0:0:1:2;;A proud beast with the forequarters of an eagle and the body of a lion, which nests on high crags.
334;Wyvern;d;g;22;2;drake;WILD_MOUNTAIN CAN_FLY blows=BITE:HURT:2d6/STING:POISON:1d8;;A two-legged lesser dragon with leathery wings and a barbed, venomous tail.
335;Great Eagle;B;U;20;2;bird;GOOD WILD_MOUNTAIN spd=+10 hp=1.5 blows=CLAW:HURT:2d6/CLAW:HURT:2d6/BITE:HURT:2d8;;An eagle with a wingspan wider than a house, wise in the ways of wind and mountain.
343;Sasquatch;Y;U;20;2;beast;WILD_WOOD IM_COLD spd=+10 blows=CLAW:HURT:1d10/CLAW:HURT:1d10/BITE:HURT:2d8 body=0:1:2:0:1:2;;A shaggy, man-shaped giant of the deep forest, elusive and terribly strong when cornered.
391;Vampire bat;b;D;20;2;bat;UNDEAD EVIL COLD_BLOOD NO_FEAR IM_POIS RES_NETH REGENERATE spd=+20 blows=BITE:EXP_10:1d6/BITE:EXP_10:1d6;;A huge black bat with a pale, wrinkled face. It feeds on blood and on the very life of its victims.
414;Werebear;q;u;24;2;beast;EVIL RAND_25 hp=1.4 blows=CLAW:HURT:1d10/CLAW:HURT:1d10/BITE:HURT:2d8/CRUSH:HURT:2d8;;A man cursed to take the form of a hulking bear. In this shape only rage remains of him.
440;5-h-Hydra;M;o;28;2;hydra;IM_POIS blows=BITE:POISON:4d4/BITE:POISON:4d4/BITE:HURT:3d6/BITE:HURT:3d6;1_IN_5 SCARE BO_POIS;A reptilian horror with five heads on five swaying necks, each hissing a different threat.
482;Giant Squid;l;W;30;2;squid;blows=CRUSH:HURT:3d6/CRUSH:HURT:3d6/BITE:HURT:2d8 body=0:1:8:0:1:0;;A pale squid longer than a ship, whose arms can drag a rowing boat under.
901;White Shark;l;w;20;2;fish;spd=+10 blows=BITE:HURT:3d6/BITE:HURT:3d6;;A vast pale shark with a mouth like a cavern of knives, scenting blood from a mile away.
963;Aranea;S;o;22;2;spider;SMART FEMALE blows=BITE:POISON:2d6/BITE:HURT:2d6;1_IN_6 BLINK CONF SLOW;A spider of uncanny intelligence and a soft, persuasive voice. It weaves words as well as webs.
964;Elder Aranea;S;R;38;2;spider;SMART FEMALE hp=1.4 blows=BITE:POISON:3d8/BITE:POISON:3d8/BITE:HURT:3d6;1_IN_4 BLINK CONF SLOW HOLD S_SPIDER;An ancient thinking spider, big as an ox, who remembers when the first tunnels were dug and has eaten many who dug them.
919;Cistern wraith;G;b;21;2;wraith;RES_WATE CAN_SWIM -HURT_LITE blows=TOUCH:COLD:2d6/TOUCH:EXP_10:1d6;1_IN_8 BO_WATE SCARE;The drowned dead of some forgotten well, who rise dripping to punish the thirsty.
882;Glimmering water-drake;d;B;22;2;drake;CAN_SWIM IM_COLD RES_WATE;1_IN_8 BO_WATE BO_COLD;A lithe, finned drake that lairs in deep springs and is jealous of every drop.
927;Weed-hung well-troll;T;G;23;2;brute;TROLL EVIL REGENERATE CAN_SWIM;;A troll that squats at the bottom of deep wells, waiting for buckets and the fools who come after them.
1057;Spray-maned hippocamp;q;b;24;2;beast;CAN_SWIM RES_WATE blows=BITE:HURT:2d8/KICK:HURT:2d6;1_IN_8 BO_WATE;A sea-horse of the old fountains, with a mane of flying spray and hooves that strike like breakers.
443;Tide elemental;E;B;27;2;elemental;IM_COLD RES_WATE CAN_SWIM blows=ENGULF:HURT:3d6/HIT:HURT:3d6;1_IN_6 BO_WATE BA_WATE;A heaving wall of seawater that walks. It smothers whatever it cannot crush.
512;Cataract titan-spirit;E;W;33;2;elemental;IM_COLD RES_WATE CAN_SWIM hp=1.3 blows=HIT:HURT:4d6/HIT:HURT:4d6;1_IN_5 BA_WATE BO_WATE;The spirit of a great waterfall, risen in a column of roaring white water.
509;Blackwater naga;n;D;31;2;snake;FEMALE EVIL CAN_SWIM RES_WATE spd=-0 blows=CRUSH:HURT:3d8/BITE:POISON:2d8;1_IN_6 BO_WATE SCARE DARKNESS;A serpent-bodied woman with hair like black weed who keeps the underground lakes for her dark lords.
1038;Fountain-lord's champion;p;B;36;2;warrior;GOOD RES_WATE hp=1.5 blows=HIT:HURT:4d8/HIT:HURT:4d8;1_IN_6 BO_WATE HEAL;A knight in scale mail of blue enamel, sworn to guard the old fountains from thieves.
893;Maelstrom spirit;v;B;37;2;vortex;RES_WATE IM_COLD CAN_SWIM blows=ENGULF:HURT:4d8;1_IN_4 BA_WATE;A whirling funnel of dark water that tears at everything it touches.
902;Drowned knight;W;b;38;2;wraith;CAN_SWIM RES_WATE blows=HIT:HURT:4d6/TOUCH:EXP_20:2d6;1_IN_6 BO_WATE SCARE HOLD;A knight who drowned defending a holy spring and still defends it, weed in his visor and water in his lungs.
924;Abyssal water-warden;E;U;42;2;elemental;IM_COLD IM_ACID RES_WATE CAN_SWIM hp=1.5 blows=HIT:HURT:5d8/ENGULF:HURT:4d8;1_IN_4 BA_WATE BO_ICEE;An ancient guardian of the deep waters, a towering shape of black brine crowned with ice.
-;Vampire;V;W;27;1;vampire;;1_IN_9 SCARE HOLD CURSE;A pale, handsome noble with cold eyes and a red smile. Its bite drains more than blood.
-;Master vampire;V;D;34;2;vampire;SMART hp=1.3;1_IN_6 SCARE HOLD CONF BO_NETH TELE_TO;A vampire of great age who commands lesser undead and will not be hurried to its grave.
-;Giant skeleton troll;s;w;33;2;skeleton;TROLL hp=1.5 blows=HIT:HURT:3d8/HIT:HURT:3d8/BITE:HURT:2d8;;The enormous bones of a troll, held together by foul magic and untroubled by pain or fear.
-;Lich;L;o;34;2;lich;;1_IN_4 BLINK TELE_TO HOLD SLOW SCARE BO_COLD BA_POIS DRAIN_MANA;A sorcerer who cheated death by sealing his life away. His withered flesh still holds a terrible mind.
-;Night mare;q;D;39;2;beast;UNDEAD EVIL COLD_BLOOD NO_FEAR IM_POIS RES_NETH -ANIMAL blows=BITE:EXP_20:2d6/KICK:HURT:3d8/KICK:HURT:3d8;;A skeletal black horse with burning eyes, which carries nightmares to the sleeping and death to the waking.
-;Archpriest;p;D;40;2;priest;UNDEAD EVIL COLD_BLOOD NO_FEAR IM_POIS RES_NETH hp=1.4;1_IN_3 BLINK HEAL S_UNDEAD SCARE CONF CURSE BO_NETH;A high priest of a dead god who would not let his service end at his own death.
-;Dread;G;o;40;1;ghost;FRIENDS blows=HIT:HURT:6d6/TOUCH:LOSE_STR:3d4;1_IN_9 BLINK BO_NETH HOLD CONF DRAIN_MANA;A floating shadow of hate, hooded in darkness, that passes through stone to reach the living.
-;Death sword;|;W;30;3;mimic;-CHAR_CLEAR -ATTR_CLEAR blows=HIT:HURT:5d5/HIT:HURT:5d5;;A masterless blade that hangs in the air of its own will, and cuts whatever walks within reach.
-;Eol, the Dark Elf;h;D;38;3;mage;UNIQUE EVIL DROP_CHOSEN DROP_1D2 DROP_GOOD hp=1.5 blows=HIT:HURT:3d8/HIT:HURT:3d8/HIT:HURT:3d6;1_IN_4 BLINK TPORT BO_ELEC BA_POIS CONF SLOW S_MONSTER;A dark, proud smith of the shadowed forests, master of strange metals and stranger spells.
-;Mardra, rider of the Gold Loranth;p;y;40;3;warrior;UNIQUE FEMALE -MALE DRAGONRIDER DROP_CHOSEN DROP_2D2 DROP_GOOD CAN_FLY IM_FIRE hp=1.3 blows=HIT:HURT:4d8/HIT:HURT:4d8/HIT:HURT:4d6;1_IN_4 BR_FIRE S_DRAGONRIDER HEAL ARROW_3;A fierce queen of the dragon-riders, mounted on a golden dragon as proud and dangerous as she is.
-;T'ron, the Rebel Dragonrider;p;R;45;3;warrior;UNIQUE DRAGONRIDER DROP_CHOSEN DROP_2D2 DROP_GOOD CAN_FLY IM_FIRE IM_COLD hp=1.3 blows=HIT:HURT:5d8/HIT:HURT:5d8/HIT:HURT:4d8;1_IN_4 BR_FIRE BR_COLD S_DRAGONRIDER HEAL ARROW_3;An outcast rider who turned his beast against his own order and now answers to no one.
-;Dragonrider scout;p;b;30;2;warrior;DRAGONRIDER CAN_FLY IM_ELEC;1_IN_6 BR_ELEC ARROW_2;A lightly armoured rider on a young blue dragon, sent ahead of the great wings to find prey.
-;Dragonrider lancer;p;r;42;2;warrior;DRAGONRIDER CAN_FLY IM_FIRE hp=1.3;1_IN_5 BR_FIRE ARROW_3;A knight of the dragon-riders with a long lance and a red dragon beneath him, who falls on his foes from the sky.
-;Goldvein troll;T;y;25;2;brute;TROLL EVIL REGENERATE FRIENDS;;A troll whose hide is flecked with glittering ore. Prospectors have been known to die trying to chip bits off it.
-;Moor troll;T;U;28;1;brute;TROLL EVIL REGENERATE FRIENDS WILD_WASTE;;A heavy brown troll of the wind-swept moors, cunning enough to ambush travellers at the fords.
-;Frost-rimed troll;T;w;32;1;brute;TROLL EVIL REGENERATE IM_COLD FRIENDS;;A troll from the high ice, blue-lipped and rimed with frost, that smashes its foes with a club of frozen stone.
-;Troll war-chief;T;R;38;3;brute;TROLL EVIL REGENERATE ESCORT ESCORTS DROP_90 hp=1.8;;A mountain of scarred muscle who leads troll bands by beating the others until they follow.
-;Hulking ogre mauler;O;u;26;1;brute;GIANT EVIL FRIENDS;;A heavy ogre with a spiked maul and a bad habit of eating the people it squashes.
-;Ogre magus;O;v;32;2;mage;GIANT EVIL hp=2;1_IN_5 BLINK TPORT BO_COLD SCARE CONF DARKNESS;A rare ogre with a quick mind and a taste for sorcery, who is more dangerous than any three of its cousins.
-;Two-headed ogre;O;r;36;2;brute;GIANT EVIL blows=HIT:HURT:3d10/HIT:HURT:3d10/BITE:HURT:2d8/BITE:HURT:2d8;;An ogre with two heads who constantly argue with each other, and agree only on hitting you.
-;Hill giant;P;U;25;1;giant;;;A huge, dull-witted giant of the foothills, who throws boulders for want of any better idea.
-;Frost giant;P;w;32;1;giant;IM_COLD;1_IN_8 BO_COLD BOULDER;A giant of the northern glaciers with a beard of icicles and a hammer of blue ice.
-;Fire giant;P;r;36;1;giant;IM_FIRE;1_IN_8 BO_FIRE BOULDER;A giant from the burning hills, skin like cooling lava, whose sword glows cherry red.
-;Cloud giant;P;B;44;2;giant;IM_ELEC hp=1.2;1_IN_7 BO_ELEC BOULDER BLINK;A lofty giant from the sky-castles who walks on the wind and throws thunderbolts in a temper.
-;Dwarven ironguard;h;s;26;2;warrior;GOOD hp=1.4 ac=1.5 blows=HIT:HURT:3d8/HIT:HURT:3d8;;A dwarf in full plate who has sworn to hold a tunnel against all comers, and keeps his word.
-;Dark-elven witch;h;v;24;2;mage;FEMALE -MALE EVIL;1_IN_4 BLINK CONF BO_COLD DARKNESS S_MONSTER;An elf of the lightless halls who binds minor spirits to do her bidding.
-;Dark-elven spear-dancer;h;D;29;2;warrior;EVIL spd=+10;1_IN_6 DARKNESS ARROW_2;A lithe dark elf who fights with twin spears in a whirling, deadly dance.
-;Grey elf ranger;h;g;30;2;warrior;GOOD WILD_WOOD;1_IN_3 ARROW_3;A wandering elf of the woods, silent as moss, whose arrows never seem to miss.
-;Templar of the Iron Book;p;s;30;2;priest;hp=1.4 blows=HIT:HURT:3d8/HIT:HURT:3d8;1_IN_5 HEAL SCARE BLIND HOLD;A grim warrior-monk who carries the laws of his order chained to his belt and enforces them with a mace.
-;Masked assassin;p;D;28;2;thief;EVIL INVISIBLE spd=+10 blows=HIT:POISON:3d6/HIT:POISON:3d6/TOUCH:EAT_GOLD:0d0;1_IN_8 BLINK DARKNESS;A killer for hire in a cloth mask, whose poisoned knives work best in the dark.
-;Illusionist;p;v;24;2;mage;;1_IN_3 BLINK BLIND CONF DARKNESS SCARE;A conjurer of false lights and phantom walls, who would rather you chased his images than him.
-;Necromancer;p;D;32;2;mage;EVIL;1_IN_3 BLINK TPORT ANIM_DEAD S_UNDEAD BO_NETH SCARE HOLD;A pallid sorcerer who stinks of embalming salts and is never without a few dead servants.
-;Conjurer of the Seventh Circle;p;R;40;2;mage;EVIL hp=1.2;1_IN_3 BLINK TPORT BO_FIRE BA_FIRE BA_COLD S_DEMON TELE_TO;A master sorcerer in a robe embroidered with burning sigils, followed by the stink of brimstone.
-;Ice troll;T;W;35;1;brute;TROLL EVIL REGENERATE IM_COLD SUSCEP_FIRE FRIENDS blows=HIT:COLD:3d6/HIT:HURT:3d6/BITE:COLD:2d8;;A white-skinned troll of the deep ice caves, whose very touch numbs flesh to the bone.
-;Cave Bear matriarch;q;U;22;3;beast;FEMALE ESCORT blows=CLAW:HURT:2d8/CLAW:HURT:2d8/BITE:HURT:2d10;;An old she-bear of great size, followed by her grown cubs, who will not tolerate trespass.
-;Crypt wight;W;w;23;1;wraith;FRIENDS;1_IN_8 SCARE DARKNESS;A lean, grey-fleshed corpse in the rotted finery of a barrow-king's retainer, jealous of the breath of the living.
-;Barrow-lord wight;W;s;35;2;wraith;hp=1.4 DROP_90;1_IN_6 SCARE HOLD BO_NETH DARKNESS S_UNDEAD;A dead king in a crown of tarnished gold who still rules the barrow he was buried in.
-;Forsaken wraith;W;D;44;2;wraith;hp=1.3;1_IN_5 SCARE HOLD BO_NETH BA_NETH TELE_TO;A tall, hollow-eyed shade wrapped in tatters of darkness, once a lord, now only hunger.
-;Stone golem;g;s;24;2;golem;HURT_ROCK spd=-10 hp=1.5;;A roughly carved man of granite, slow, unfeeling and almost impossible to break.
-;Iron golem;g;s;38;2;golem;IM_FIRE IM_COLD IM_ELEC spd=-0 hp=1.5;1_IN_9 SLOW;A figure of riveted black iron that clanks forward without pause, built to guard vaults long looted.
-;Clay sentry;g;U;15;2;golem;spd=-5;;A crude figure of fired clay, placed at a doorway by some long-dead potter-mage and never told it could leave.
-;Bone golem;g;w;40;2;golem;UNDEAD EVIL IM_COLD hp=1.4;1_IN_8 SLOW SCARE;A hulking construct of fused bones, a monument to some necromancer's patience.
-;Cinder elemental;E;r;30;2;elemental;IM_FIRE AURA_FIRE SUSCEP_COLD blows=HIT:FIRE:3d8/TOUCH:FIRE:2d6;1_IN_6 BO_FIRE;A shape of smouldering ash and flame that leaves scorched stone wherever it walks.
-;Stone elemental;E;u;33;2;elemental;HURT_ROCK PASS_WALL KILL_WALL spd=-10 blows=HIT:HURT:4d8/HIT:HURT:4d8;1_IN_8 BOULDER;A shifting body of living rock that steps out of the cave wall as easily as you step through a door.
-;Gale elemental;E;B;31;2;elemental;CAN_FLY IM_ELEC RAND_50 spd=+20 blows=HIT:HURT:2d8/TOUCH:CONFUSE:1d8;1_IN_8 BO_ELEC;A howling spiral of wind with something like a face, which flings dust in eyes and travellers off their feet.
-;Phantom warrior;G;W;24;1;ghost;FRIENDS -INVISIBLE blows=HIT:HURT:3d6/HIT:HURT:3d6;;The ghost of a soldier who fell in some ancient war, still marching with his company through the stone.
-;Phantom hunter;G;g;34;2;ghost;-INVISIBLE blows=HIT:HURT:3d8/TOUCH:TERRIFY:2d6;1_IN_5 ARROW_3 TELE_TO;The spectral huntsman of a forgotten lord, whose ghostly arrows fly straight through walls.
-;Warrior of the Dawn;p;y;40;2;warrior;GOOD NO_FEAR hp=1.2 blows=HIT:HURT:3d10/HIT:HURT:3d10;;A warrior in burnished golden armour, one of an order sworn to keep the long night at bay. When one falls, another seems always to step forward.
-;Spitting basilisk;R;g;34;2;reptile;IM_POIS blows=GAZE:PARALYZE:2d4/BITE:POISON:3d8/BITE:HURT:3d6;1_IN_8 BR_POIS;A squat eight-legged lizard whose gaze turns limbs to stone and whose breath stinks of graves.
-;Glade hydra;M;g;20;2;hydra;WILD_WOOD blows=BITE:HURT:2d6/BITE:HURT:2d6/BITE:HURT:2d6;;A three-headed green hydra that lurks in forest pools, snapping at anything that comes to drink.
-;Stone beetle;K;s;22;2;insect;HURT_ROCK KILL_WALL ac=2 blows=BITE:HURT:3d6;;A beetle of slate-grey shell that eats tunnels through rock and is nearly as hard as what it eats.
-;Acid-gland beetle;K;g;27;2;insect;IM_ACID blows=BITE:ACID:3d6/SPIT:ACID:2d6;;A green beetle whose swollen abdomen squirts a stream of acid strong enough to etch steel.
-;Firefly cloud;F;y;18;2;insect;RAND_50 FRIENDS CAN_FLY HAS_LITE MULTIPLY blows=BITE:BLIND:1d3;;A glittering cloud of flies whose sudden flashes leave spots swimming before your eyes.
-;Carrion fly;F;D;11;1;insect;RAND_50 FRIENDS CAN_FLY MULTIPLY blows=BITE:DISEASE:1d4;;A fat, iridescent fly that breeds on corpses and brings their diseases to the living.
-;Dire hornet;F;y;23;2;insect;CAN_FLY FRIENDS spd=+10 blows=STING:POISON:2d6;;A hornet the size of a hawk. Its sting can stop a man's heart.
-;Bristle-backed boar;q;D;18;2;beast;WILD_WOOD blows=BUTT:HURT:2d8/BITE:HURT:2d6;;A monstrous black boar with a ridge of iron-hard bristles, king of the old woods and unafraid of anything.
-;Wasteland lion;f;y;21;2;cat;WILD_WASTE FRIENDS;;A lean, sand-coloured lion of the dry country that hunts in prides and follows caravans for days.
-;Ash-lands ghoul;z;D;25;2;zombie;WILD_WASTE -STUPID FRIENDS blows=CLAW:PARALYZE:2d6/BITE:DISEASE:2d6;;A grave-robbing dead thing with long claws that hunts the wastes after nightfall.
-;Swamp dragonfly;F;b;14;2;insect;WILD_SWAMP CAN_FLY blows=BITE:HURT:1d6;1_IN_10 BR_ELEC;A dragonfly as long as an arm whose wings crackle with the static of the marsh.
-;Sinkmire strangler;m;U;24;2;mold;WILD_SWAMP blows=CRUSH:HURT:2d8/SPORE:PARALYZE:1d6;;A mat of tangled roots at the edge of a bog that wraps round a wader's legs and pulls.
-;Marsh troll;T;G;26;2;brute;TROLL EVIL REGENERATE WILD_SWAMP CAN_SWIM;;A slimy green troll of the fens, which hides in the mud with only its nostrils showing.
-;Quicksand lurker;i;y;17;2;worm;WILD_SWAMP WILD_WASTE -MULTIPLY NEVER_MOVE CHAR_CLEAR blows=CRUSH:HURT:2d8/BITE:HURT:2d6;;A pale, sack-bodied thing that buries itself in soft ground and waits for footsteps.
-;Thorn-hide treant;l;G;30;2;tree;WILD_WOOD -NEVER_MOVE EVIL spd=-10;;An old and angry tree, warped by some evil in the wood, that walks slowly and strikes with thorned limbs.
-;Dune scorpion;S;y;19;2;spider;WILD_WASTE -SPIDER blows=CLAW:HURT:2d6/STING:POISON:2d8;;A sand-coloured scorpion as long as a man, which buries itself in dunes and strikes upward.
-;Sunbaked mummy;z;y;31;2;zombie;WILD_WASTE hp=1.4 blows=HIT:HURT:3d6/TOUCH:DISEASE:2d6;1_IN_8 SCARE;The dried-out corpse of a desert prince, preserved by the sun and roused by a curse on his tomb.
"""
# ---------------------------------------------------------------- depths 39 to 75
ROSTER += """
513;Multi-hued Hound;Z;v;40;2;hound;IM_ACID IM_ELEC IM_FIRE IM_COLD IM_POIS ATTR_MULTI spd=+10 blows=BITE:HURT:2d10/BITE:HURT:2d10/CLAW:HURT:3d6;1_IN_6 BR_ACID BR_ELEC BR_FIRE BR_COLD BR_POIS;A hound whose coat ripples with shifting colours. Its pack breathes a different ruin from every throat.
614;7-h-Hydra;M;G;39;2;hydra;IM_POIS hp=1.2 blows=BITE:POISON:4d6/BITE:POISON:4d6/BITE:HURT:4d6/BITE:HURT:4d6;1_IN_5 SCARE BO_POIS BR_POIS;A great green hydra with seven heads. Cutting off one only makes the other six angrier.
640;Giant Roc;B;u;40;2;bird;WILD_MOUNTAIN hp=1.5 blows=CRUSH:HURT:5d8/CRUSH:HURT:5d8/BITE:ELEC:6d6 body=0:1:0:0:1:2;;A bird so vast that its shadow darkens a valley. It carries off oxen for its young.
641;Minotaur;H;U;40;2;brute;spd=+20 blows=BUTT:HURT:4d6/BUTT:HURT:4d6/HIT:HURT:3d8/HIT:HURT:3d8;;A bull-headed giant of the labyrinths, who charges down its corridors with horns lowered.
634;Thunderhead giant;P;b;50;2;giant;IM_ELEC hp=1.3;1_IN_6 BO_ELEC BA_ELEC BOULDER;A towering giant who wears a storm cloud like a cloak and walks with the sound of distant thunder.
702;Obsidian titan;P;D;60;2;giant;IM_FIRE IM_COLD HURT_ROCK hp=1.4;1_IN_5 BOULDER BA_FIRE SCARE;A giant of black volcanic glass, cut and polished, whose footfalls crack the floor.
709;Elder world-shaper;P;v;66;3;giant;IM_FIRE IM_COLD IM_ELEC SMART hp=1.5;1_IN_4 BOULDER BA_FIRE BA_COLD BA_ELEC TELE_TO HEAL;One of the first giants, who raised mountains in the morning of the world and resents the small folk who now crawl in them.
-;Marble giant;P;W;55;2;giant;HURT_ROCK hp=1.3;1_IN_7 BOULDER;A giant with skin like white marble, as unmoved by pleas as it is by blades.
-;Sand giant;P;y;47;2;giant;WILD_WASTE IM_FIRE;1_IN_7 BOULDER BLIND;A giant of the great deserts whose beard is full of grit and whose temper is as hot as noon.
688;11-h-Hydra;M;r;63;2;hydra;IM_FIRE hp=1.3 blows=BITE:FIRE:5d8/BITE:FIRE:5d8/BITE:HURT:5d8/BITE:HURT:5d8;1_IN_4 SCARE BO_FIRE BA_FIRE BR_FIRE;A fire-breathing monster with eleven heads, each with a mind of its own and a furnace for a throat.
704;Winged Horror;U;D;50;2;demon;CAN_FLY -IM_FIRE IM_COLD RES_NETH blows=BITE:HURT:4d8/CLAW:HURT:3d8/CLAW:HURT:3d8;1_IN_5 SCARE BR_DARK;A leathery, bat-winged demon with a mouth too wide for its face, which screams as it dives.
705;Spectral tyrannosaur;R;w;55;2;reptile;UNDEAD EVIL COLD_BLOOD NO_FEAR IM_POIS IM_COLD RES_NETH PASS_WALL hp=1.5 blows=BITE:EXP_40:5d10/BITE:HURT:5d10/CRUSH:HURT:4d8;1_IN_6 SCARE BR_NETH;The ghost of a thunder-lizard from the world's youth, as huge and hungry in death as it was in life.
716;Behemoth;q;s;56;2;beast;hp=2 blows=BUTT:HURT:6d8/CRUSH:HURT:6d8/BITE:HURT:5d8;;A grey beast as big as a hill, with a hide like stone, that tramples all in its path.
723;Maulotaur;H;r;54;2;brute;IM_FIRE spd=+10 hp=1.5 blows=BUTT:HURT:5d8/BUTT:HURT:5d8/HIT:HURT:5d8/HIT:HURT:5d8;1_IN_7 BO_FIRE BOULDER;A bull-headed titan who carries an enormous hammer and hurls fire from its eyes.
726;Plasma Hound;Z;R;51;2;hound;IM_FIRE IM_ELEC RES_PLAS spd=+20 blows=BITE:FIRE:3d8/BITE:ELEC:3d8/CLAW:HURT:3d8;1_IN_5 BR_PLAS;A hound of seething white-hot energy that leaves the air rippling behind it.
740;Lesser Kraken;l;g;58;2;squid;hp=1.4 blows=CRUSH:HURT:6d8/CRUSH:HURT:6d8/CRUSH:HURT:6d8/BITE:HURT:5d8 body=0:1:8:0:1:0;;A writhing mass of tentacles beneath the dark water, which pulls down ships and the sailors in them.
778;Jabberwock;H;v;70;2;brute;NOSEX -MALE CAN_FLY hp=1.6 blows=BITE:HURT:8d8/CLAW:HURT:6d8/CLAW:HURT:6d8;1_IN_5 BR_CHAO;A nightmarish winged beast with jaws that bite and claws that catch, whose burbling cry fills the dark.
782;Leviathan;l;b;75;2;fish;hp=2 blows=BITE:HURT:10d10/CRUSH:HURT:8d10 body=0:1:0:0:1:0;1_IN_6 BA_WATE;The greatest of the sea serpents, a coiling league of scales that drags whirlpools in its wake.
514;Heartfire elemental;E;R;45;3;elemental;IM_FIRE AURA_FIRE RES_PLAS hp=1.4 blows=HIT:FIRE:5d8/HIT:FIRE:5d8;1_IN_4 BO_FIRE BA_FIRE BO_PLAS;A spirit of the world's inner fire, which burns so fiercely that no mortal body could ever hold it.
815;Voidwind elemental;E;D;80;3;elemental;CAN_FLY IM_COLD IM_ELEC RES_NETH PASS_WALL spd=+20 hp=1.3 blows=HIT:COLD:6d8/TOUCH:EXP_40:4d8;1_IN_4 BA_DARK BA_NETH BR_DARK;A cold, hungry wind from the spaces beyond the world, with a shape that hurts the mind to look at.
975;Crowned storm-elemental;E;y;95;3;elemental;CAN_FLY IM_ELEC IM_COLD IM_FIRE hp=1.4 spd=+20 blows=HIT:ELEC:8d8/HIT:ELEC:8d8;1_IN_3 BA_ELEC BO_ELEC BR_ELEC BR_SOUN;The sovereign of all storms, a column of lightning with a crown of black cloud, older than any sea.
-;Nether wraith;G;D;45;2;wraith;INVISIBLE PASS_WALL hp=1.2 blows=TOUCH:EXP_40:4d6/TOUCH:EXP_40:4d6;1_IN_4 BLINK SCARE BO_NETH BA_NETH DARKNESS;A wraith from the cold place between life and death, which drifts through stone trailing the smell of the grave.
-;Vampire lord;V;R;42;2;vampire;SMART hp=1.5 blows=HIT:HURT:4d6/HIT:HURT:4d6/BITE:EXP_40:4d6;1_IN_5 BLINK TELE_TO SCARE HOLD CONF BO_NETH BA_NETH S_UNDEAD HEAL;An ancient vampire in the garb of a prince, who has ruled a dark kingdom under the earth for a thousand years.
-;Undead beholder;e;U;52;2;eye;UNDEAD EVIL COLD_BLOOD IM_POIS RES_NETH -NEVER_MOVE hp=1.5 blows=GAZE:EXP_40:4d8/GAZE:UN_POWER:3d8/GAZE:LOSE_INT:2d8/BITE:HURT:4d8;1_IN_3 BO_NETH BA_DARK SLOW HOLD CONF FORGET DRAIN_MANA;A rotting, floating sphere with a mouthful of teeth and a crown of eyestalks, each with a different and terrible gaze.
-;Dreadmaster;G;y;50;2;ghost;hp=1.5 blows=HIT:HURT:6d6/TOUCH:LOSE_STR:4d6;1_IN_4 BLINK TELE_TO BO_NETH BA_NETH HOLD CONF S_UNDEAD;A great black shade that rules its lesser kin with cold command, hovering in the heart of their swarm.
-;Nightwing;W;D;60;2;wraith;CAN_FLY hp=1.3 blows=TOUCH:POISON:6d6/TOUCH:EXP_40:5d6;1_IN_4 SCARE BO_NETH BA_NETH BA_POIS S_UNDEAD;A vast, silent shape of night with wings that blot out all light, one of the outer servants of the deep.
-;Nightcrawler;w;D;62;2;zombie;-STUPID -MULTIPLY hp=1.6 KILL_WALL blows=BITE:EXP_40:6d8/STING:LOSE_CON:5d8;1_IN_4 SCARE BO_NETH BA_NETH BR_NETH;A huge worm of blackness that gnaws through stone and drinks the life of everything it passes.
-;Death mold;m;D;47;2;mold;EVIL hp=2 blows=SPORE:UN_BONUS:7d6/SPORE:UN_BONUS:7d6/SPORE:EXP_20:5d6/SPORE:HURT:6d6;1_IN_6 SCARE;A black, velvety mold that pulses slowly. Nothing grows near it, and nothing that touches it lives long.
-;Saruman of Many Colours;p;v;60;3;mage;UNIQUE EVIL SMART DROP_CHOSEN DROP_2D2 DROP_GOOD DROP_GREAT hp=1.5 blows=HIT:HURT:5d6/HIT:HURT:5d6/TOUCH:UN_POWER:0d0;1_IN_2 BLINK TPORT TELE_TO HEAL FORGET BO_COLD BA_FIRE BA_POIS BA_NETH S_MONSTERS HOLD SLOW TRAPS;A wizard in a robe that shimmers with every colour, whose voice can turn the wise to folly and the strong to water.
-;Muar, the Balrog;U;o;75;3;demon;UNIQUE IM_ELEC IM_POIS AURA_FIRE DROP_CHOSEN DROP_2D2 DROP_GOOD hp=1.5 blows=HIT:FIRE:8d10/HIT:FIRE:8d10/HIT:HURT:8d10;1_IN_4 BR_FIRE BA_FIRE SCARE S_DEMON;A demon of shadow and flame with a whip of fire, who guards the lower gates for its master.
-;Gothmog, the High Captain of Balrogs;U;R;90;3;demon;UNIQUE IM_ELEC IM_POIS IM_COLD AURA_FIRE DROP_CHOSEN DROP_4D2 DROP_GOOD DROP_GREAT spd=+10 hp=1.8 blows=HIT:FIRE:10d10/HIT:FIRE:10d10/HIT:HURT:9d10/HIT:HURT:9d10;1_IN_3 BR_FIRE BA_FIRE BO_PLAS SCARE S_DEMON S_HI_DEMON;The mightiest of the fire-demons, captain of the burning hosts, whose coming sets the deep rock aflame.
-;Stormbringer;|;D;90;3;mimic;UNIQUE EVIL -CHAR_CLEAR -ATTR_CLEAR -NEVER_MOVE RES_NETH DROP_GOOD spd=+10 hp=1.2 blows=HIT:EXP_80:8d10/HIT:EXP_80:8d10/HIT:UN_POWER:6d10/HIT:HURT:8d10;1_IN_5 BO_NETH BA_NETH SCARE TELE_TO;A great black runesword that moves of its own terrible will, drinking the souls of all it cuts.
-;Unmaker;v;v;85;2;vortex;ATTR_MULTI RES_DISE IM_FIRE IM_COLD blows=ENGULF:HURT:10d10;1_IN_3 BR_CHAO BR_DISE BR_NEXU;A howling wound in the world, a vortex of raw chaos that unmakes whatever it touches and, in dying, unmakes itself.
-;Raal's Tome of Destruction;?;r;70;3;mimic;-CHAR_CLEAR -ATTR_CLEAR SMART hp=1.5 blows=;1_IN_2 BA_FIRE BA_COLD BA_ELEC BA_ACID BO_PLAS BA_NUKE BR_MANA;A spellbook bound in scorched leather that reads its own pages aloud. Every word is a ruin.
-;Glass-faced dread-priest;p;W;48;2;priest;EVIL UNDEAD COLD_BLOOD IM_POIS RES_NETH hp=1.3;1_IN_3 HEAL S_UNDEAD BO_NETH CURSE SCARE HOLD;A priest whose face is a mask of cracked glass behind which nothing at all can be seen.
-;Paladin of the Last Watch;p;y;52;2;priest;GOOD hp=1.5 blows=HIT:HURT:5d8/HIT:HURT:5d8/HIT:HURT:4d8;1_IN_4 HEAL BLIND SCARE HOLD;A knight of an order that keeps vigil in the deepest halls. He has stood watch so long he has forgotten the sun.
-;Mountain dwarf thane;h;y;45;2;warrior;GOOD hp=1.5 DROP_90 DROP_GOOD blows=HIT:HURT:5d8/HIT:HURT:5d8/HIT:HURT:4d8;1_IN_8 HEAL;A dwarf lord in rune-graven mail, come down from his hall to take back the mines of his fathers.
-;Dark-elven sorceress;h;R;48;2;mage;FEMALE -MALE EVIL hp=1.2;1_IN_3 BLINK TPORT BA_POIS BO_ACID BA_DARK CONF S_MONSTER;A dark elf of the high house, cold and beautiful, who deals in poisons and in spells worse than poisons.
-;Troll of the deep rift;T;D;45;1;brute;TROLL EVIL REGENERATE FRIENDS HURT_LITE hp=1.2;;A black troll from the rift-valleys below the world, as fast as it is huge.
-;Elder troll;T;v;56;2;brute;TROLL EVIL REGENERATE hp=1.5 blows=HIT:HURT:5d10/HIT:HURT:5d10/BITE:HURT:4d10;1_IN_8 HEAL;A troll of great age and cunning, half stone and half hatred, that has outlived a hundred hunters.
-;Ogre chieftain;O;R;44;2;brute;GIANT EVIL ESCORT ESCORTS DROP_90 hp=1.5;;An enormous ogre in a crown made of a cartwheel, who rules his tribe by eating the dissenters.
-;Cave ogre;O;s;38;1;brute;GIANT EVIL FRIENDS HURT_LITE;;A pale, blind-eyed ogre of the deep caves that hunts by smell and by the echo of footsteps.
-;Lava hound;Z;R;46;1;hound;IM_FIRE AURA_FIRE spd=+10 blows=BITE:FIRE:3d10/BITE:FIRE:3d10/CLAW:HURT:3d8;1_IN_6 BR_FIRE;A hound of cracked black rock with molten fire showing through the seams.
-;Dusk hound;Z;D;42;1;hound;HURT_LITE spd=+10 blows=BITE:HURT:3d8/BITE:BLIND:2d8/CLAW:HURT:2d8;1_IN_6 BR_DARK;A hound of living shadow that bays darkness over its prey.
-;Shard hound;Z;U;48;1;hound;spd=+10 blows=BITE:HURT:3d10/BITE:HURT:3d10/CLAW:HURT:3d8;1_IN_6 BR_SHAR;A hound covered in spines of crystal, which breathes a storm of splinters.
-;Resonance hound;Z;W;53;1;hound;spd=+10 blows=BITE:HURT:3d10/BITE:HURT:3d10/CLAW:HURT:3d8;1_IN_6 BR_SOUN;A hound with a hollow, ringing body whose howl can shatter stone and senses alike.
-;Nexus hound;Z;p;56;1;hound;RES_NEXU RES_TELE spd=+10 blows=BITE:HURT:3d10/BITE:HURT:3d10/CLAW:HURT:3d8;1_IN_6 BR_NEXU;A flickering hound that is never quite in one place, whose breath scatters its quarry across the depths.
-;Void hound;Z;D;68;1;hound;RES_NETH IM_COLD spd=+20 blows=BITE:EXP_20:4d10/BITE:HURT:4d10/CLAW:HURT:4d8;1_IN_5 BR_NETH;A gaunt grey hound from the edges of the world, whose bite steals warmth, memory and life.
-;Hound of lost hours;Z;B;82;1;hound;RES_TIME spd=+20 blows=BITE:TIME:5d10/BITE:HURT:5d10/CLAW:HURT:5d8;1_IN_5 BR_TIME;A pale hound that runs a little ahead of the present. It has already bitten you, and is about to.
-;Hound of the great weight;Z;u;72;1;hound;RES_NEXU spd=+20 blows=BITE:HURT:5d10/BITE:HURT:5d10/CLAW:HURT:4d8;1_IN_5 BR_GRAV;A squat, iron-coloured hound around which the world feels heavier.
-;Hound of the formless deep;Z;v;90;1;hound;RES_DISE ATTR_MULTI spd=+20 blows=BITE:HURT:6d10/BITE:HURT:6d10/CLAW:HURT:5d8;1_IN_4 BR_CHAO BR_DISE;A hound that keeps changing its mind about what it is. Its breath is worse than its bite, and its bite is terrible.
-;Mana-scorched hound;Z;y;100;1;hound;RES_PLAS spd=+20 blows=BITE:HURT:7d10/BITE:HURT:7d10/CLAW:HURT:6d8;1_IN_4 BR_MANA;A hound burned clear of all but the raw stuff of magic, glowing like a forge seen through fog.
"""
# ---------------------------------------------------------------- hosts of heaven and of the pit
ROSTER += """
-;Lantern-bearer of the heights;A;y;26;3;angel;HAS_LITE;1_IN_5 BLINK HEAL SCARE;A winged servant of the high powers that carries a small, steady light into the deep places where hope has failed.
-;Watcher of the threshold;A;W;36;3;angel;;1_IN_4 BLINK HEAL BLIND HOLD;A tall, still figure in white who guards doors between the worlds and judges those who would pass.
-;Herald of the morning;A;o;46;3;angel;HAS_LITE;1_IN_4 HEAL BLIND SCARE BO_FIRE TELE_AWAY;A bright messenger whose wings blaze like sunrise. Evil things cannot bear its voice.
-;Sword-angel of judgment;A;R;58;3;angel;hp=1.3 blows=HIT:HURT:6d8/HIT:HURT:6d8/HIT:HURT:6d8;1_IN_4 HEAL BLIND HOLD BO_FIRE BA_FIRE TELE_TO;A six-winged warrior with a burning sword, sent to end wickedness wherever it hides.
-;Choir-warden seraph;A;v;68;3;angel;hp=1.4;1_IN_3 HEAL BLIND SCARE BA_FIRE BO_MANA S_ANGEL TELE_AWAY;A seraph crowned with flames whose song holds the lower angels in their ranks.
-;Throne of the first light;A;w;92;4;angel;hp=1.5 spd=+10 blows=HIT:HURT:9d10/HIT:HURT:9d10/HIT:HURT:9d10/HIT:HURT:9d10;1_IN_3 HEAL BLIND HOLD BA_FIRE BO_MANA BR_LITE S_ANGEL TELE_AWAY;A wheel of eyes and fire, one of the highest of the heavenly host, too bright to be looked upon for long.
-;Whispering imp;u;g;6;1;imp;INVISIBLE RAND_25 blows=BITE:POISON:1d4/WHISPER:TERRIFY:0d0;1_IN_10 BLINK;A tiny green devil that hovers unseen at your shoulder, murmuring doubts and nipping at your ears.
-;Brimstone imp;u;r;14;1;imp;FRIENDS RAND_25 spd=+10;1_IN_8 BLINK BO_FIRE;A red-skinned imp that smells of burnt matches and flings sparks at everything.
-;Quasit of the cesspit;u;D;19;2;imp;INVISIBLE blows=BITE:LOSE_DEX:1d6/CLAW:HURT:1d6;1_IN_8 BLINK TPORT BLIND CONF;A slimy, bat-eared little demon that steals the nimbleness from your fingers with each bite.
-;Hellhound whelp-mother;C;r;32;2;canine;DEMON EVIL IM_FIRE ESCORT ESCORTS blows=BITE:FIRE:3d8/BITE:FIRE:3d8;1_IN_8 BR_FIRE;A great red hound of the underworld, suckled on brimstone, with a litter of smoking whelps at her heels.
-;Horned tormentor;U;r;42;2;demon;;1_IN_6 BO_FIRE SCARE CONF;A demon with ram's horns and a barbed tail that delights in slow cruelties.
-;Bile demon;U;g;52;2;demon;IM_POIS -IM_FIRE IM_ACID blows=HIT:ACID:5d8/HIT:ACID:5d8/BITE:POISON:4d8;1_IN_5 BA_POIS BA_ACID SCARE;A bloated green fiend with a belly full of acid, which it vomits over its foes.
-;Chain-fiend;U;s;60;2;demon;hp=1.3 blows=HIT:HURT:6d8/HIT:HURT:6d8/TOUCH:PARALYZE:3d6;1_IN_5 HOLD SLOW TELE_TO SCARE;A demon wrapped in iron chains that drags its victims back to the pit with hooks.
-;Flame-winged fiend;U;R;66;2;demon;CAN_FLY AURA_FIRE hp=1.2;1_IN_4 BO_FIRE BA_FIRE BO_PLAS S_DEMON;A demon with wings of fire that circles high in the great caverns before it stoops.
-;Demon of the black pit;U;D;76;2;demon;IM_COLD RES_NETH hp=1.3;1_IN_4 BA_NETH BA_DARK DARKNESS SCARE S_DEMON;A vast shadow of horns and teeth from the lowest hell, whose presence swallows all light.
-;Pit-lord;U;v;84;2;demon;IM_COLD IM_ELEC RES_NETH hp=1.4 blows=HIT:FIRE:8d10/HIT:FIRE:8d10/HIT:HURT:7d10/BITE:HURT:7d10;1_IN_3 BA_FIRE BA_NETH BO_PLAS S_DEMON S_HI_DEMON TELE_TO;A lord of the hells with a court of lesser fiends, who has come up to see what new souls the depths offer.
-;Archfiend of ash;U;s;98;2;demon;IM_COLD IM_ELEC IM_POIS RES_NETH hp=1.5 spd=+10;1_IN_3 BA_FIRE BA_NETH BR_FIRE BR_NUKE S_HI_DEMON TELE_TO;A fallen lord of ruin whose breath leaves only ash and whose wake is a ruined land.
-;Soul-gnawing abomination;U;D;112;2;demon;IM_COLD IM_ELEC IM_POIS RES_NETH RES_DISE hp=1.6 spd=+10 blows=BITE:EXP_80:10d10/HIT:FIRE:10d10/HIT:HURT:10d10/HIT:UN_POWER:8d10;1_IN_3 BA_NETH BA_CHAO BR_NETH BR_DISE S_HI_DEMON S_HI_UNDEAD;A shapeless mountain of mouths that feeds on the souls of the fallen and is never full.
-;Demon prince of the ninth gate;U;R;124;2;demon;IM_COLD IM_ELEC IM_POIS RES_NETH RES_PLAS SMART hp=1.8 spd=+10 blows=HIT:FIRE:12d10/HIT:FIRE:12d10/HIT:HURT:12d10/BITE:EXP_80:10d10;1_IN_2 BA_FIRE BA_NETH BA_CHAO BO_PLAS BR_FIRE S_HI_DEMON TELE_TO HEAL;A crowned demon prince who rules one of the nine gates of the abyss and hungers for the world above.
-;Lich of the sunken court;L;b;50;2;lich;hp=1.2;1_IN_3 BLINK TELE_TO HOLD SLOW SCARE BO_COLD BA_COLD BA_NETH DRAIN_MANA S_UNDEAD;A lich who was once a queen's chancellor. Her drowned court still bows to her in the flooded halls below.
-;Plague-lich;L;G;62;2;lich;hp=1.3;1_IN_3 BLINK TPORT HOLD SLOW BA_POIS BA_NETH DRAIN_MANA S_UNDEAD CURSE;A rotting lich that carries a plague in its censer and spreads it with every swing.
-;Lich-king of the drowned crown;L;v;80;2;lich;hp=1.5 spd=+10;1_IN_2 BLINK TELE_TO HOLD SLOW BA_COLD BA_NETH BA_MANA DRAIN_MANA BRAIN_SMASH S_HI_UNDEAD FORGET;An ancient lich crowned in black pearl who has outlived three empires and plans to outlive this one.
-;Dust-lich of the first dynasty;L;y;105;2;lich;hp=1.6 spd=+10;1_IN_2 BLINK TELE_TO HOLD BA_NETH BA_MANA BA_DARK BRAIN_SMASH S_HI_UNDEAD HAND_DOOM;A lich so old that it has forgotten its own name, a whisper of dust wrapped around a will that will not end.
-;Vampire thrall;V;w;22;2;vampire;FRIENDS -REGENERATE hp=0.8;1_IN_10 SCARE;A pale servant of a vampire lord, half turned, hungry and fanatically loyal.
-;Crimson countess;V;r;58;2;vampire;FEMALE -MALE SMART hp=1.4;1_IN_4 BLINK TELE_TO SCARE HOLD CONF BO_NETH BA_NETH S_UNDEAD HEAL;A vampire noblewoman in a gown the colour of fresh blood, who bathes in the life of her victims.
-;Elder blood-drinker;V;D;86;2;vampire;SMART hp=1.6 spd=+10 blows=HIT:HURT:8d8/HIT:HURT:8d8/BITE:EXP_80:6d10/BITE:EXP_80:6d10;1_IN_3 BLINK TELE_TO HOLD CONF BA_NETH BA_DARK S_HI_UNDEAD HEAL DARKNESS;A vampire from the dawn of the night, a thing of vast age and appetite that has fed on kings.
-;Wight of the cold barrow;W;B;52;2;wraith;IM_COLD hp=1.2;1_IN_5 SCARE HOLD BO_COLD BA_COLD;A wight whose barrow lies under the ice, whose touch freezes blood in the veins.
-;Hollow king;W;y;72;2;wraith;hp=1.4 blows=HIT:HURT:7d8/HIT:HURT:7d8/TOUCH:EXP_80:5d8;1_IN_4 SCARE HOLD BO_NETH BA_NETH S_WRAITH TELE_TO;A wraith in an iron crown, whose people are long dust. It still demands their tribute from the living.
-;Khorvath the Hollow Crown;W;D;66;3;wraith;UNIQUE NAZGUL DROP_CHOSEN DROP_1D2 DROP_GOOD hp=1.2 spd=+10 blows=HIT:HURT:6d10/HIT:HURT:6d10/TOUCH:EXP_80:5d6;1_IN_4 SCARE HOLD BO_NETH BA_NETH S_WRAITH TELE_TO DARKNESS;A ring-bound wraith, once a king of men, whose crown sits on nothing at all. Its master's ring holds what remains of it.
-;Ulmesh, Wraith of the Ninth Ring;W;v;82;3;wraith;UNIQUE NAZGUL DROP_CHOSEN DROP_2D2 DROP_GOOD hp=1.3 spd=+10 blows=HIT:HURT:7d10/HIT:HURT:7d10/TOUCH:EXP_80:6d6;1_IN_3 SCARE HOLD BO_NETH BA_NETH S_WRAITH S_UNDEAD TELE_TO;The chief of the ring-wraiths, a sorcerer-king of old whose shriek freezes the heart.
"""
# ---------------------------------------------------------------- things that hide, breed and summon
ROSTER += """
-;Clattering copper hoard;$;o;8;2;mimic;ONLY_GOLD DROP_90 -MIMIC -NEVER_MOVE spd=-10 blows=BITE:HURT:1d6/TOUCH:POISON:1d4;;A heap of green-stained coins that creeps along the floor on tiny legs of its own.
-;Skittering silver purse;$;W;16;2;mimic;ONLY_GOLD DROP_90 DROP_1D2 -MIMIC -NEVER_MOVE blows=BITE:HURT:2d6/TOUCH:POISON:2d4;;A bright spill of silver coins that scuttles away from greedy hands and bites those that catch it.
-;Restless gold cache;$;y;28;2;mimic;ONLY_GOLD DROP_90 DROP_2D2 -MIMIC -NEVER_MOVE blows=BITE:HURT:3d6/TOUCH:POISON:3d5;;A gleaming heap of gold that shifts and chinks in the dark, hungry for the flesh of thieves.
-;Mithril spill;$;B;42;2;mimic;ONLY_GOLD DROP_90 DROP_2D2 -MIMIC -NEVER_MOVE spd=+10 blows=BITE:HURT:4d8/TOUCH:POISON:3d8;;A pool of silvery-blue mithril pieces that ripples towards you like a living thing.
-;Grinding adamantite nuggets;$;G;56;2;mimic;ONLY_GOLD DROP_90 DROP_4D2 -MIMIC -NEVER_MOVE ac=2 blows=BITE:HURT:5d8/TOUCH:POISON:4d8;;A heap of dark green nuggets that grinds together with a sound like teeth, and bites like them too.
-;Potion mimic;!;b;14;2;mimic;;1_IN_6 BO_COLD BLIND SCARE;A corked flask that is not a flask at all. It waits on the floor for someone to reach for it.
-;Scroll mimic;?;w;24;2;mimic;;1_IN_5 BO_FIRE CONF SCARE S_MONSTER;A curled parchment that unrolls into a mouth full of ink-black teeth.
-;Ring mimic;=;W;34;2;mimic;;1_IN_4 BO_ELEC BO_FIRE BO_COLD BLIND CONF S_MONSTER;A glittering ring on the floor of a vault, the jewel of which is an unblinking eye.
-;Chest mimic;~;u;30;2;mimic;blows=BITE:HURT:4d8/BITE:HURT:4d8;;An iron-bound chest that bites the hand that lifts its lid and swallows the arm that follows.
-;Coiled summoning-knot;Q;v;30;3;summoner;;1_IN_3 BLINK S_MONSTER;A pulsing knot of purple flesh with no eyes or mouth, which drags creatures to itself from elsewhere.
-;Throbbing summoning-knot;Q;R;52;3;summoner;;1_IN_2 BLINK TPORT S_MONSTERS S_UNDEAD;A larger, fouler knot of pulsing tissue that calls forth whole crowds of things, many of them dead.
-;Great summoning-knot;Q;D;84;3;summoner;;1_IN_2 BLINK TPORT S_HI_UNDEAD S_HI_DRAGON S_HI_DEMON;A hideous pulsing mass as big as a room, whose every beat opens a door into some worse place.
-;Dust vortex;v;U;18;1;vortex;blows=ENGULF:BLIND:2d6;1_IN_6 BR_SHAR;A whirling column of grit that scours flesh and fills the eyes.
-;Ember vortex;v;r;22;1;vortex;IM_FIRE AURA_FIRE blows=ENGULF:FIRE:3d6;1_IN_6 BR_FIRE;A spinning funnel of sparks and smoke that sets alight all it passes.
-;Sleet vortex;v;w;22;1;vortex;IM_COLD blows=ENGULF:COLD:3d6;1_IN_6 BR_COLD;A small blizzard that wanders the corridors on its own, freezing all it embraces.
-;Spark vortex;v;b;24;1;vortex;IM_ELEC AURA_ELEC blows=ENGULF:ELEC:3d6;1_IN_6 BR_ELEC;A crackling whirl of lightning that jumps from wall to wall.
-;Nexus vortex;v;p;36;1;vortex;RES_NEXU RES_TELE blows=ENGULF:HURT:5d6;1_IN_5 BR_NEXU;A twisting rent in space that flings whatever it catches far away.
-;Time vortex;v;B;64;2;vortex;RES_TIME blows=ENGULF:TIME:6d8;1_IN_4 BR_TIME;A shimmering spiral in which moments tumble over each other. Those caught in it come out older, or younger, or not at all.
-;Glass-tongued eye;e;W;16;2;eye;blows=GAZE:CONFUSE:2d6;1_IN_7 CONF FORGET;A floating eye the size of a shield, rimmed with little crystal teeth. Its stare scrambles the mind.
-;Hateful orb;e;r;28;2;eye;EVIL blows=GAZE:HURT:3d6/GAZE:TERRIFY:2d6;1_IN_5 BO_FIRE SCARE FORGET DRAIN_MANA;A blood-red sphere hovering in the dark, radiating malice. Its gaze burns.
-;Dream-drinker eye;e;v;58;2;eye;-NEVER_MOVE hp=1.2 blows=GAZE:UN_POWER:5d8/GAZE:INSANITY:4d8;1_IN_3 BRAIN_SMASH MIND_BLAST FORGET HOLD CONF;A floating eye of pulsing violet light that feeds on thought itself.
-;Ghostly gossamer jelly;j;W;18;2;jelly;INVISIBLE IM_POIS blows=TOUCH:PARALYZE:2d6;;A nearly invisible quivering mass that paralyses whatever blunders into it.
-;Rust jelly;j;u;22;2;jelly;IM_ACID blows=TOUCH:ACID:3d6;;A flaking, orange-brown jelly that rots iron on contact. Old swords lie dissolving in its body.
-;Gold-hungry jelly;j;y;33;2;jelly;IM_POIS blows=TOUCH:EAT_GOLD:3d6/TOUCH:POISON:2d6;1_IN_10 DRAIN_MANA;A glistening yellow jelly that swallows coins and anything that carries them.
-;Mind-sapping jelly;j;v;45;2;jelly;IM_POIS blows=TOUCH:LOSE_INT:4d6/TOUCH:LOSE_WIS:4d6;1_IN_8 DRAIN_MANA;A purple jelly whose touch leaves its victims a little slower and a little duller.
-;Lightless ooze;j;D;60;2;jelly;IM_POIS IM_ACID HURT_LITE blows=TOUCH:ACID:6d6/TOUCH:EXP_20:4d6;1_IN_6 DARKNESS BA_DARK;A pool of darkness that moves. Light dies where it touches.
-;Cave icky thing;i;s;2;1;worm;-MULTIPLY RAND_50 blows=CRAWL:HURT:1d2;;A pale little blob of a creature that bumps blindly along the tunnel floor.
-;Bloodshot icky thing;i;r;14;1;worm;-MULTIPLY RAND_25 blows=CRAWL:HURT:2d4/BITE:EXP_10:1d6;1_IN_10 DRAIN_MANA;A wet red blob with a single bulging eye that sucks at whatever it touches.
-;Blistering icky thing;i;R;24;2;worm;-MULTIPLY blows=CRAWL:FIRE:3d6/CRAWL:POISON:2d6;;A swollen red thing covered in weeping blisters that burn whatever brushes them.
-;Luminous toadstool;,;B;10;1;fungus;HAS_LITE blows=SPORE:BLIND:1d4;;A faintly glowing blue mushroom, beautiful to see and blinding to sniff.
-;Grave-cap;,;D;20;1;fungus;blows=SPORE:TERRIFY:2d4/SPORE:POISON:1d6;;A black mushroom that grows only over graves and fills the mind with the fears of the dead.
-;Shrieking puffcap;,;W;15;1;fungus;;1_IN_4 SHRIEK;A white mushroom that lets out a piercing wail when anything comes near, waking every creature around.
-;Memory-eater mushroom;,;v;40;2;fungus;blows=SPORE:LOSE_INT:3d6/SPORE:HALLU:3d6;1_IN_6 FORGET;A violet mushroom whose sweet spores carry away the recent past.
-;Ember mold;m;r;16;1;mold;IM_FIRE blows=SPORE:FIRE:2d6/SPORE:FIRE:2d6;;An orange-red mold that glows with inner heat and puffs burning spores.
-;Frostbloom mold;m;w;20;1;mold;IM_COLD blows=SPORE:COLD:3d6/SPORE:COLD:3d6;;A lacy white mold, like frost on a window, whose spores freeze the lungs.
-;Thunder mold;m;b;28;1;mold;IM_ELEC AURA_ELEC blows=SPORE:ELEC:3d8/SPORE:ELEC:3d8;;A blue-black mold that crackles faintly. Touching it is like grasping a lightning bolt.
-;Disenchanter mold;m;v;36;2;mold;blows=SPORE:UN_BONUS:4d6/SPORE:UN_POWER:3d6;;A faded violet mold that drinks the magic out of anything made by the hands of the wise.
-;Tomb spawn mold;m;D;64;2;mold;EVIL hp=1.5 blows=SPORE:EXP_40:6d8/SPORE:LOSE_CON:5d8;1_IN_6 S_UNDEAD;A mold that grows on the walls of ancient tombs and wakes the dead that lie near it.
-;Software bug;I;G;10;3;insect;JOKEOSTGARD MULTIPLY RAND_50 CAN_FLY blows=BITE:HALLU:1d4/CRAWL:CONFUSE:1d4;;A small green beetle with a knack for appearing exactly where nobody expected it, and in greater numbers every time you look.
-;Random Number Generator;g;v;30;3;golem;JOKEOSTGARD ATTR_MULTI RAND_50 blows=HIT:CONFUSE:3d6/TOUCH:HALLU:2d6;1_IN_3 BLINK TPORT TELE_TO S_MONSTER CONF;A whirring box of brass and crystal that does something different every time. It is sure it means well.
-;Great Pumpkin;,;o;40;4;fungus;JOKEOSTGARD UNIQUE -NEVER_MOVE DROP_GOOD DROP_2D2 hp=1.5 blows=CRUSH:HURT:4d8/SPORE:HALLU:3d8;1_IN_4 BLINK S_MONSTERS CONF;A gigantic grinning pumpkin that rolls out of the dark on the coldest nights, looking for the most sincere patch in the dungeon.
"""
# ---------------------------------------------------------------- the lords of the deep and the end of the road
ROSTER += """
860;Sauron, Forger of Chains;p;v;99;3;mage;UNIQUE EVIL SMART NO_FEAR NO_CONF NO_SLEEP RES_NETH RES_TELE IM_FIRE IM_COLD IM_POIS IM_ELEC FORCE_DEPTH QUESTOR DROP_1D2 DROP_4D2 DROP_GOOD DROP_GREAT spd=+15 hp=2 blows=HIT:HURT:10d12/HIT:HURT:10d12/HIT:UN_BONUS:8d12/TOUCH:EXP_80:6d10;1_IN_2 BLINK TELE_TO HEAL FORGET BA_FIRE BA_NETH BA_MANA BA_DARK BO_PLAS BRAIN_SMASH S_HI_DEMON S_HI_UNDEAD S_HI_DRAGON S_MONSTERS HOLD SLOW TRAPS;The great servant of the Dark, a sorcerer of terrible beauty who forged the chains that bind the world beneath. He must fall before his master can be faced.
862;Morgoth, Lord of Darkness;P;D;100;1;giant;UNIQUE EVIL SMART NO_FEAR NO_CONF NO_SLEEP NO_STUN RES_NETH RES_TELE RES_DISE IM_FIRE IM_COLD IM_POIS IM_ELEC IM_ACID FORCE_DEPTH QUESTOR DROP_CHOSEN DROP_1D2 DROP_4D2 DROP_GOOD DROP_GREAT REFLECTING -GIANT spd=+30 hp=3 blows=HIT:UN_BONUS:20d12/HIT:UN_BONUS:20d12/HIT:SHATTER:15d12/TOUCH:EXP_80:10d12;1_IN_2 BA_NETH BA_MANA BA_DARK BR_MANA BRAIN_SMASH HAND_DOOM TELE_TO HEAL S_HI_UNDEAD S_HI_DRAGON S_HI_DEMON S_UNIQUE FORGET;The Dark Lord himself, first and mightiest of the fallen, clad in black iron and crowned with stolen light. His hammer cracks the foundations of the world. This is the last foe.
1032;Tik'Svrzllat, Mother of the Swarm;a;v;46;3;ant;UNIQUE FEMALE EVIL SMART DROP_CHOSEN DROP_2D2 DROP_GOOD NO_FEAR RES_NEXU hp=1.5 blows=BITE:HURT:5d8/BITE:POISON:5d8/STING:LOSE_STR:4d8;1_IN_3 S_ANT S_KIN S_MONSTERS BLINK TELE_TO SCARE CONF BO_ACID;A clicking, rune-scarred queen of an insect empire, whose chitin is carved with glyphs of power she stole from the deep smiths.
1067;The Hellraiser;p;R;170;3;priest;UNIQUE EVIL SMART DROP_CHOSEN DROP_4D2 DROP_GOOD DROP_GREAT NO_FEAR NO_CONF NO_SLEEP RES_NETH RES_DISE RES_TELE IM_FIRE IM_COLD IM_POIS IM_ELEC hp=2 spd=+20 blows=HIT:HURT:20d12/HIT:HURT:20d12/TOUCH:EXP_80:15d12/TOUCH:UN_POWER:15d12;1_IN_2 BA_NETH BA_CHAO BA_MANA HAND_DOOM S_HI_DEMON S_HI_UNDEAD TELE_TO HEAL BRAIN_SMASH;A pale figure studded with iron pins, keeper of a puzzle that opens onto torment. He has come to collect those who went too deep.
1068;Gatekeeper of the lower stair;g;W;168;3;golem;-EMPTY_MIND SMART RES_NETH RES_DISE RES_TELE IM_FIRE IM_COLD IM_ELEC NO_STUN hp=2 spd=+10 blows=HIT:HURT:18d12/HIT:HURT:18d12/HIT:SHATTER:14d12;1_IN_3 TELE_AWAY TELE_LEVEL BA_MANA HEAL;An immense figure of white stone and rune-light that stands at the lowest stairs and turns back all who are not worthy.
1080;Drowned god's herald;l;B;166;3;squid;EVIL SMART IM_COLD IM_ACID RES_WATE RES_NETH CAN_SWIM -AQUATIC hp=2 spd=+20 blows=CRUSH:HURT:18d12/CRUSH:HURT:18d12/BITE:EXP_80:14d12/CRUSH:HURT:16d12;1_IN_3 BA_WATE BO_WATE BA_NETH HOLD S_MONSTERS;A cathedral of tentacles and eyes that rises out of the black lakes at the bottom of the world to announce its slumbering master.
1083;Shard of the broken sky;E;W;167;3;elemental;CAN_FLY RES_TIME RES_DISE RES_NETH IM_FIRE IM_COLD IM_ELEC hp=1.8 spd=+30 blows=HIT:HURT:16d12/HIT:ELEC:16d12/TOUCH:TIME:12d12;1_IN_2 BR_LITE BR_SHAR BR_TIME BA_ELEC;A jagged, glittering piece of the heavens that fell into the deep long ago and remembers only how to cut.
1084;Eater of the roots of stone;w;D;169;3;worm;-STUPID -MULTIPLY -WEIRD_MIND EVIL KILL_WALL RES_NETH IM_ACID IM_POIS NO_FEAR NO_CONF hp=3 spd=+10 blows=BITE:HURT:20d12/BITE:ACID:20d12/CRUSH:HURT:18d12;1_IN_4 BR_DISI BR_ACID BR_WALL;A worm longer than a road, whose gullet is a tunnel, which has spent an age gnawing at the bones of the world.
1085;Dor, Who Walks Behind the Stars;D;D;176;3;dragon;UNIQUE SMART NO_FEAR NO_CONF NO_SLEEP RES_NETH RES_TIME RES_DISE IM_FIRE IM_COLD IM_POIS IM_ELEC IM_ACID DROP_4D2 DROP_GOOD DROP_GREAT -ONLY_GOLD hp=2 spd=+30 blows=CLAW:HURT:20d12/CLAW:HURT:20d12/BITE:EXP_80:20d12/BITE:HURT:20d12;1_IN_2 BR_DARK BR_NETH BR_TIME BR_MANA BR_NUKE S_HI_DRAGON TELE_TO;A dragon of night older than the sun, whose wings are the dark between the stars. It has no hoard but the souls it has put out.
1086;Hollow knight of the last war;W;s;140;2;wraith;hp=2 spd=+20 blows=HIT:HURT:16d12/HIT:HURT:16d12/TOUCH:EXP_80:10d12;1_IN_3 BA_NETH BA_DARK HOLD SCARE S_HI_UNDEAD TELE_TO;An empty suit of black plate that still fights the last war of the elder days, and has long forgotten which side it was on.
1087;Ossuary colossus;s;W;150;2;skeleton;GIANT hp=2.5 blows=HIT:HURT:20d12/HIT:HURT:20d12/CRUSH:HURT:18d12;1_IN_4 BOULDER SCARE S_HI_UNDEAD;A walking cathedral of bones, knit together from a whole battlefield's dead.
1088;Pale queen of the ashen vaults;V;w;158;2;vampire;FEMALE -MALE SMART hp=2 spd=+20 blows=HIT:HURT:16d12/BITE:EXP_80:14d12/BITE:EXP_80:14d12/TOUCH:LOSE_ALL:10d12;1_IN_2 BA_NETH BA_DARK HOLD CONF TELE_TO HEAL S_HI_UNDEAD FORGET;A vampire of such age that she has outlived the need for blood, and feeds now on the heat of the world itself.
1097;Zu-Aon, The Cosmic Border Guard;A;v;196;3;angel;UNIQUE -GOOD NO_FEAR NO_CONF NO_SLEEP NO_STUN RES_NETH RES_TIME RES_DISE RES_TELE IM_FIRE IM_COLD IM_POIS IM_ELEC IM_ACID DROP_CHOSEN DROP_4D2 DROP_GREAT hp=3 spd=+30 blows=HIT:HURT:30d12/HIT:HURT:30d12/HIT:TIME:25d12/HIT:EXP_80:25d12;1_IN_2 BR_MANA BR_TIME BR_DISI BR_GRAV BA_MANA HAND_DOOM TELE_AWAY HEAL S_HI_DRAGON S_HI_DEMON;The warden at the very edge of all that is, a figure of star-fire and silence who lets nothing pass out of the world, and nothing in.
1098;Herald of the Undying Shore;A;W;200;0;angel;NO_FEAR NO_CONF NO_SLEEP RES_NETH RES_TELE IM_FIRE IM_COLD IM_POIS IM_ELEC hp=2 spd=+20;1_IN_3 HEAL BLIND HOLD TELE_AWAY BO_MANA;A tall, shining figure who greets those who reach the far shore, and tests whether they truly belong there.
1100;Sentinel of the western gate;A;y;200;0;angel;NEVER_MOVE NO_FEAR NO_CONF NO_SLEEP RES_NETH RES_TELE IM_FIRE IM_COLD IM_POIS IM_ELEC hp=2;1_IN_3 BLIND HOLD TELE_AWAY BO_MANA;A motionless guardian in golden armour at the gate of the blessed land, who has not moved since the world was made round.
1101;Warden of the sealed stair;g;s;50;0;golem;NEVER_MOVE GOOD -EMPTY_MIND SMART NO_STUN IM_FIRE IM_COLD IM_ELEC hp=3 blows=HIT:HURT:8d10/HIT:HURT:8d10;1_IN_4 TELE_AWAY BLINK;A patient figure of carved stone that keeps a stair no one remembers building. It will be there when the level is emptied of all else.
"""
# ---------------------------------------------------------------- the deep places
ROSTER += """
-;Black-iron orc warlord;o;D;41;3;warrior;ORC EVIL NO_FEAR ESCORT ESCORTS DROP_90 DROP_GOOD hp=2 blows=HIT:HURT:5d8/HIT:HURT:5d8/HIT:HURT:4d8;1_IN_6 ARROW_3 SCARE;A hulking orc in plates of black iron, master of a thousand spears, who has never once retreated.
-;Ogre of the burning steppe;O;r;43;2;brute;GIANT EVIL FRIENDS IM_FIRE;1_IN_8 BOULDER;A red-skinned ogre from the ash plains, who eats coals for the pleasure of the pain.
-;Hulking rift troll;T;U;49;1;brute;TROLL EVIL REGENERATE FRIENDS hp=1.2;;A brown-grey troll of the great chasms that climbs sheer walls to fall upon its prey.
-;Wailing banshee-queen;G;W;57;2;ghost;FEMALE hp=1.4 blows=WAIL:TERRIFY:5d6/TOUCH:EXP_40:5d6;1_IN_4 SCARE HOLD BO_NETH BA_NETH TELE_TO;A pale, shrieking spirit in a torn bridal veil whose lament can stop a heart.
-;Chasm-dweller naga;n;g;59;2;snake;FEMALE EVIL SMART hp=1.4 blows=CRUSH:HURT:6d8/BITE:POISON:5d8/SPIT:ACID:4d8;1_IN_4 BA_ACID BA_POIS SCARE HOLD;A vast green naga who coils in the deepest chasms and hoards forbidden lore.
-;Basalt colossus;g;D;61;2;golem;HURT_ROCK IM_FIRE hp=1.8 spd=-5 blows=HIT:HURT:8d10/HIT:HURT:8d10;1_IN_7 BOULDER;A figure of dark basalt taller than a tower, built to guard a gate that no longer stands.
-;Warlock of the hollow moon;p;D;69;2;mage;EVIL hp=1.2;1_IN_2 BLINK TPORT TELE_TO BA_DARK BA_NETH BO_MANA HOLD S_UNDEAD S_DEMON DARKNESS;A sorcerer who made a bargain with something that lives in the dark side of the moon, and has been paying ever since.
-;Dark-elven high matron;h;v;71;2;priest;FEMALE -MALE EVIL hp=1.3;1_IN_2 BLINK TPORT HEAL BA_POIS BA_DARK BO_NETH S_SPIDER S_MONSTERS HOLD CONF;The ruler of a great house of dark elves, priestess of a spider-goddess and mother of murderers.
-;Cavern wyvern-lord;d;G;73;2;drake;CAN_FLY IM_POIS hp=1.4 blows=BITE:HURT:7d10/STING:POISON:7d10/CLAW:HURT:5d10;1_IN_5 BR_POIS SCARE;An enormous wyvern, master of the great caverns, whose sting can drop a giant.
-;Titan-blooded troll;T;R;77;2;brute;TROLL GIANT EVIL REGENERATE hp=1.6 blows=HIT:HURT:8d10/HIT:HURT:8d10/BITE:HURT:7d10;1_IN_8 HEAL BOULDER;A troll with the blood of titans in it, tall as a house and nearly as quick to heal as to kill.
-;Star-eyed aboleth;l;b;79;2;squid;SMART EVIL CAN_SWIM -AQUATIC hp=1.4 blows=CRUSH:HURT:7d10/TOUCH:LOSE_INT:6d8/TOUCH:INSANITY:6d8;1_IN_3 MIND_BLAST BRAIN_SMASH FORGET HOLD CONF;A slimy, ancient fish-thing with three eyes like stars, which enslaves minds with a thought.
-;Glacier giant;P;W;81;2;giant;IM_COLD hp=1.5;1_IN_4 BOULDER BA_COLD BO_ICEE;A giant of blue ice, hoary and vast, which carries winter in its wake wherever it goes.
-;Knight of the broken oath;p;s;83;2;warrior;EVIL UNDEAD COLD_BLOOD IM_POIS RES_NETH NO_FEAR hp=1.5 blows=HIT:HURT:9d10/HIT:HURT:9d10/HIT:EXP_40:7d10;1_IN_4 SCARE HOLD BO_NETH S_UNDEAD;A knight who betrayed his king and was cursed never to die. His armour is rusted to his bones.
-;Lord of many mouths;U;p;87;2;demon;IM_POIS RES_NETH hp=1.4 blows=BITE:HURT:9d10/BITE:POISON:9d10/BITE:EXP_40:8d10/BITE:HURT:9d10;1_IN_4 BA_POIS BA_NETH SCARE S_DEMON;A demon that is more mouth than anything else, every one of them singing a different hymn of hunger.
-;Mirror-scaled wyrm;D;W;89;2;dragon;REFLECTING IM_COLD IM_FIRE SMART hp=1.3;1_IN_4 BR_LITE BR_SHAR BR_SOUN BLIND;A dragon whose silvered scales turn every spell back upon its caster.
-;Elder cloud titan;P;B;91;2;giant;IM_ELEC IM_COLD CAN_FLY hp=1.6;1_IN_4 BOULDER BA_ELEC BO_ELEC BR_SOUN;A titan who walks among the storm clouds and brings thunder down upon the deep halls.
-;Hound of the eighth sorrow;Z;D;93;1;hound;RES_NETH IM_COLD spd=+20 blows=BITE:EXP_40:7d10/BITE:HURT:7d10/CLAW:HURT:6d10;1_IN_4 BR_NETH BR_DARK;A hound of mourning whose pack runs at the heels of death itself.
-;Shade of the lost legion;G;s;94;1;ghost;FRIENDS -INVISIBLE hp=1.3 blows=HIT:HURT:8d10/HIT:HURT:8d10/TOUCH:EXP_40:6d10;1_IN_5 BO_NETH SCARE;A ghostly soldier of a legion that marched into the deep and never came out. Its whole company marches with it.
-;Ancient thinking spider;S;D;97;2;spider;SMART hp=1.5 blows=BITE:POISON:9d10/BITE:POISON:9d10/BITE:HURT:8d10;1_IN_3 BA_POIS BA_DARK HOLD SLOW S_SPIDER S_KIN DARKNESS;A spider as big as a hall, old as the mountains, that spins webs of dark thought as well as silk.
-;Void-touched dwarf-king;h;D;101;2;warrior;EVIL NO_FEAR hp=1.5 DROP_GOOD blows=HIT:HURT:10d10/HIT:HURT:10d10/HIT:UN_BONUS:8d10;1_IN_4 BA_DARK BO_NETH HEAL SCARE;A dwarf king who dug too deep and found the void. His eyes are two black holes in a crowned skull.
-;Seraph of the burning wheel;A;R;102;4;angel;hp=1.5 spd=+10 blows=HIT:FIRE:10d10/HIT:FIRE:10d10/HIT:HURT:10d10;1_IN_3 HEAL BLIND BA_FIRE BO_PLAS BR_LITE S_ANGEL;An angel whose body is a wheel of turning flame, sent down to burn away all that is corrupt.
-;Worldroot treant;l;U;103;2;tree;-NEVER_MOVE GOOD hp=2 spd=-10 blows=CRUSH:HURT:12d10/CRUSH:HURT:12d10/CRUSH:HURT:10d10;1_IN_6 BOULDER HEAL;A tree older than the sky, whose roots drink from the springs beneath the world. It wanders slowly, and it remembers.
-;Gorgon of the lightless gulf;H;G;106;2;brute;NOSEX -MALE EVIL IM_POIS hp=1.6 blows=GAZE:PARALYZE:8d10/BUTT:HURT:10d10/BITE:POISON:9d10;1_IN_4 BR_POIS SCARE HOLD;A huge bull of iron-green scales whose breath is poison and whose gaze turns warriors to stone.
-;Oblivion hound;Z;v;107;1;hound;RES_DISE RES_TIME spd=+20 blows=BITE:HURT:9d10/BITE:TIME:8d10/CLAW:HURT:8d10;1_IN_4 BR_DISE BR_TIME;A hound made of forgetting, whose breath erases enchantments and years alike.
-;Wyrm of the cold stars;D;B;108;2;dragon;IM_COLD RES_NETH SMART hp=1.4;1_IN_4 BR_COLD BR_DARK BR_INER BR_NETH;A dragon that flew in from the cold between the stars and finds the world very warm and very small.
-;Abyssal centipede-lord;c;R;109;2;centipede;EVIL hp=1.8 spd=+10 blows=BITE:POISON:11d10/STING:LOSE_CON:9d10/BITE:HURT:10d10;;A centipede as long as a river and armoured like a war-galley, that coils through the deepest tunnels.
-;Hierophant of the drowned god;p;b;110;2;priest;EVIL SMART RES_WATE CAN_SWIM hp=1.4;1_IN_2 BA_WATE BA_NETH HEAL HOLD CONF BRAIN_SMASH S_MONSTERS TELE_TO;A priest of the sleeping god in the black lakes, who would wake his master with the blood of the world.
-;Horror from the outer dark;h;D;111;2;horror;hp=1.5 blows=GAZE:INSANITY:8d10/TOUCH:HURT:10d10/TOUCH:LOSE_ALL:6d10/TOUCH:HURT:10d10;1_IN_3 BRAIN_SMASH MIND_BLAST FORGET S_MONSTERS BA_DARK;A thing shaped almost like a man, almost. Those who look at it for long begin to see it everywhere.
-;Colossal rune-golem;g;y;113;2;golem;IM_FIRE IM_COLD IM_ELEC RES_DISE hp=2 blows=HIT:HURT:12d10/HIT:HURT:12d10/HIT:UN_POWER:8d10;1_IN_5 BO_MANA SLOW;A giant figure of carved stone, every inch of it graven with runes that flare as it strikes.
-;Demon-wyrm of the molten sea;D;R;114;2;dragon;DEMON IM_FIRE SMART hp=1.5 -ONLY_GOLD;1_IN_3 BR_FIRE BR_PLAS BA_FIRE S_DEMON;A dragon born of the union of fire-demons and the burning sea below the world.
-;Unravelling vortex;v;W;116;2;vortex;RES_DISE RES_TIME RES_NEXU blows=ENGULF:UN_BONUS:10d10/ENGULF:TIME:10d10;1_IN_3 BR_DISE BR_TIME BR_MANA;A grey whirl that pulls the threads of the world apart wherever it goes.
-;Storm-crowned titan;P;y;117;2;giant;IM_ELEC IM_COLD IM_FIRE SMART hp=1.7;1_IN_3 BOULDER BA_ELEC BO_ELEC BR_SOUN HEAL TELE_TO;A titan of the elder world crowned with lightning, lord of all the giants who remain.
-;Archangel of the final hour;A;W;118;4;angel;hp=1.6 spd=+20 blows=HIT:HURT:12d10/HIT:HURT:12d10/HIT:HURT:12d10/HIT:HURT:12d10;1_IN_2 HEAL BLIND HOLD BA_FIRE BO_MANA BR_LITE S_ANGEL TELE_AWAY;A vast angel with a trumpet at its belt, waiting to sound the end of all things.
-;Shapeless devourer;j;v;119;2;jelly;ATTR_MULTI IM_ACID IM_POIS RES_DISE -NEVER_MOVE hp=2 spd=-5 blows=TOUCH:ACID:12d10/TOUCH:UN_BONUS:10d10/TOUCH:EXP_80:8d10;1_IN_5 BR_ACID BR_DISE;A heaving sea of many-coloured slime that slowly digests whole halls of the deep.
-;Nightmare rider;p;D;120;2;warrior;EVIL UNDEAD COLD_BLOOD IM_POIS RES_NETH NO_FEAR hp=1.6 spd=+20 blows=HIT:HURT:12d10/HIT:HURT:12d10/HIT:EXP_80:9d10;1_IN_4 BA_NETH BO_NETH SCARE HOLD S_UNDEAD;A dead knight on a skeletal black steed, who rides down the living in the lowest halls.
-;Chaos-spawn behemoth;q;v;121;2;beast;-ANIMAL EVIL ATTR_MULTI RES_DISE IM_FIRE hp=2.2 blows=BUTT:HURT:13d10/CRUSH:HURT:13d10/BITE:HURT:12d10;1_IN_5 BR_CHAO;A beast of chaos as large as a hill, whose shape shifts with every step it takes.
-;Elder spirit of the deep fire;E;R;122;2;elemental;IM_FIRE AURA_FIRE RES_PLAS hp=1.6 blows=HIT:FIRE:12d10/HIT:FIRE:12d10;1_IN_3 BA_FIRE BO_PLAS BR_PLAS BR_FIRE;One of the great fires at the heart of the world, come walking up the stairs to see what burns above.
-;Lurker in the final stair;.;D;123;2;mimic;CHAR_CLEAR ATTR_CLEAR INVISIBLE -MIMIC hp=2 blows=CRUSH:HURT:12d10/CRUSH:HURT:12d10/CRUSH:HURT:12d10;;A patch of floor that is not floor. It has waited for an age at the bottom of the world for someone to step on it.
-;Iron-willed paladin of the pale;p;W;125;2;priest;GOOD NO_FEAR hp=1.6 blows=HIT:HURT:12d10/HIT:HURT:12d10/HIT:HURT:12d10;1_IN_3 HEAL BLIND HOLD BO_MANA TELE_AWAY;The last of a holy order that once hunted the lords of darkness, still searching the deepest halls for the enemy.
-;Wyrm of the ending;D;D;127;2;dragon;IM_ACID IM_ELEC IM_FIRE IM_COLD IM_POIS RES_NETH RES_TIME SMART hp=1.6 spd=+10;1_IN_3 BR_NETH BR_TIME BR_MANA BR_DISI BR_DARK S_HI_DRAGON;A black wyrm that dreams of the end of the world, and breathes pieces of that dream.
-;Sun-eater;e;y;131;2;eye;-NEVER_MOVE CAN_FLY IM_FIRE RES_PLAS hp=2 blows=GAZE:BLIND:12d10/GAZE:FIRE:12d10/BITE:HURT:14d10;1_IN_3 BR_LITE BR_PLAS BA_FIRE BRAIN_SMASH;A vast golden eye with a ring of teeth that has swallowed every light it has ever seen.
-;Marrow-wyrm;D;W;136;2;dragon;UNDEAD COLD_BLOOD IM_COLD IM_POIS RES_NETH SMART hp=1.6 -ONLY_GOLD;1_IN_3 BR_NETH BR_COLD BA_NETH S_HI_UNDEAD;The reanimated skeleton of a great dragon, bound by necromancy and hungrier in death than in life.
-;Titan of the sunless sea;P;b;145;2;giant;IM_COLD CAN_SWIM RES_WATE hp=2;1_IN_3 BA_WATE BO_WATE BOULDER HOLD;A giant who wades waist-deep in the black ocean under the world, where no ship has ever sailed.
-;Breaker of shields;U;s;155;2;demon;IM_FIRE IM_COLD IM_ELEC IM_POIS RES_NETH hp=2 spd=+20 blows=HIT:SHATTER:16d12/HIT:SHATTER:16d12/HIT:UN_BONUS:14d12;1_IN_3 BA_FIRE BA_NETH S_HI_DEMON;A hammer-armed demon of the last deeps that has broken every shield ever raised against it.
-;Keeper of the unlit halls;L;D;162;2;lich;hp=2 spd=+20;1_IN_2 BA_NETH BA_DARK BA_MANA HAND_DOOM BRAIN_SMASH S_HI_UNDEAD TELE_TO DARKNESS;A lich so old that the dark itself has become its servant. The lowest halls answer to it.
-;Choir of the last night;G;D;180;2;ghost;FRIENDS hp=2 spd=+20 blows=WAIL:TERRIFY:14d12/TOUCH:EXP_80:14d12;1_IN_3 BA_NETH BA_DARK SCARE HOLD;A multitude of voices singing the world to sleep. Each one of them was a hero, once.
-;Wanderer between worlds;E;v;188;2;elemental;CAN_FLY RES_TIME RES_DISE RES_NETH RES_TELE IM_FIRE IM_COLD IM_ELEC IM_POIS hp=2 spd=+30 blows=HIT:TIME:18d12/HIT:HURT:18d12;1_IN_2 BR_TIME BR_NEXU BR_GRAV BA_MANA TELE_TO TELE_AWAY;A traveller from beyond the edges of the world, come to see the great dark at its bottom.
"""
# ---------------------------------------------------------------- dark waters and dark wings
ROSTER += """
-;Blind pool-fish;l;w;3;1;fish;FRIENDS blows=BITE:HURT:1d3;;A small white fish without eyes that swarms in underground pools and nibbles at anything that wades in.
-;Lantern-jawed cave eel;l;u;9;1;fish;blows=BITE:HURT:1d8/BITE:ELEC:1d6;;A long brown eel with a glowing lure dangling from its jaw. Its bite carries a shock.
-;Black-pool pike;l;D;15;1;fish;spd=+10 blows=BITE:HURT:2d6;;An old pike as long as a man, lord of some lightless pond, with a jaw full of backward teeth.
-;Lake lamprey;l;s;21;1;fish;FRIENDS blows=BITE:EXP_10:2d6;;A grey, sucker-mouthed eel that fastens on and drinks until it is torn away.
-;Grotto crab;l;r;26;2;fish;ac=2 body=0:1:2:0:1:1 blows=CLAW:HURT:3d6/CLAW:HURT:3d6;;A red crab big enough to snap a spear shaft, which scuttles sideways out of the underground shallows.
-;Deep-lake serpent;J;b;44;2;snake;AQUATIC CAN_SWIM hp=1.3 blows=BITE:POISON:4d8/CRUSH:HURT:5d8;;A blue-scaled serpent that rises out of the black underground lakes, coils around its prey and sinks again.
-;Tomb bat;b;w;14;1;bat;FRIENDS blows=BITE:DISEASE:1d8;;A pale, hairless bat that roosts in crypts and carries the grave-rot on its teeth.
-;Hellfire bat;b;r;33;2;bat;FRIENDS IM_FIRE spd=+20 blows=BITE:FIRE:3d6;1_IN_8 BR_FIRE;A bat with wings of smouldering leather that dive-bombs its prey in a shower of sparks.
"""

if __name__ == "__main__":
    main()

// The replay page in a real browser: a short game is played with the built
// curling-match (--html, --record), the page is opened in headless Chromium,
// stepped with its buttons and arrow keys, and the stones it shows are
// compared with the JSON record. Any console error, page error or request
// that leaves the page fails the test.
//
// Environment: MATCH_EXE, PLAYER_EXE (default: build/bin/...), CHROMIUM (default:
// `which chromium`), OUT_DIR for the page, record and screenshot (default
// build/browser-test).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {chromium} from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const match = process.env.MATCH_EXE || path.join(root, 'build/bin/curling-match');
const player = process.env.PLAYER_EXE || path.join(root, 'build/bin/curling-player');
const outDir = path.resolve(process.env.OUT_DIR || path.join(root, 'build/browser-test'));
const pagePath = path.join(outDir, 'replay.html');
const recordPath = path.join(outDir, 'game.jsonl');
const screenshotPath = path.join(outDir, 'replay.png');
// A one-end game whose first stone is a clockwise draw down the centre line
// on error-free ice and whose other stones stop short of the hog line.
const curlPagePath = path.join(outDir, 'curl.html');
const curlSvgDir = path.join(outDir, 'curl-svg');
const curlRecordPath = path.join(outDir, 'curl.jsonl');
// A one-end game of the search, which says what it thinks of each shot, and
// the rule set, which says nothing.
const search = process.env.SEARCH_EXE || path.join(path.dirname(player), 'curling-player-search');
const infoPagePath = path.join(outDir, 'info.html');
const infoRecordPath = path.join(outDir, 'info.jsonl');
const curlPlayer = `#!/bin/sh
while read -r line; do
    case "$line" in
    ISREADY*) echo READYOK ;;
    SETSTATE*) set -- $line; shot=$2 ;;
    GO*) if [ "$shot" = 0 ]; then echo "BESTSHOT 0 -2.1 0"; else echo "BESTSHOT 0 -1 1"; fi ;;
    esac
done
`;

const SHEET_WIDTH = 4.75;

// Player A's command line carries markup, which the page must show as text.
const markup = '</script><b id="injected">x</b><!--';

function chromiumPath() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    return execFileSync('which', [ 'chromium' ], {encoding : 'utf8'}).trim();
}

let browser;
let page;
let record;
const problems = [];

// The stones in play after a shot, as the record has them.
function recordStones(end, shot) {
    const e = record.ends[end];
    const stones = e.shots[shot].stones;
    const other = e.hammer === 'A' ? 'B' : 'A';
    const out = [];
    stones.forEach(([ x, y ], slot) => {
        if (x === 0 && y === 0) return;
        out.push({slot, x, y, side : slot % 2 === 1 ? e.hammer : other});
    });
    return out;
}

async function settled() {
    await page.waitForFunction(() => !window.replay.animating(), null, {timeout : 30000});
}

async function position() { return page.evaluate(() => window.replay.position()); }

before(async () => {
    fs.rmSync(outDir, {recursive : true, force : true});
    fs.mkdirSync(outDir, {recursive : true});
    const playerA = `env REPLAY_TEST_MARKUP='${markup}' ${player}`;
    execFileSync(match,
                 [
                     '--seed', '11', '--ends', '2', '--html', pagePath, '--record', recordPath,
                     playerA, player
                 ],
                 {stdio : [ 'ignore', 'inherit', 'inherit' ]});
    record = JSON.parse(fs.readFileSync(recordPath, 'utf8').trim());
    assert.equal(record.ends.length, 2, 'the short game was played to its end');
    const script = path.join(outDir, 'curl-player.sh');
    fs.writeFileSync(script, curlPlayer, {mode : 0o755});
    execFileSync(match,
                 [
                     '--ends', '1', '--spread', '0', '--html', curlPagePath, '--svg', curlSvgDir,
                     '--record', curlRecordPath, script, script
                 ],
                 {stdio : [ 'ignore', 'ignore', 'inherit' ]});

    execFileSync(match,
                 [
                     '--seed', '5', '--ends', '1', '--html', infoPagePath, '--record',
                     infoRecordPath, `${search} --nodes 3000`, player
                 ],
                 {stdio : [ 'ignore', 'ignore', 'inherit' ]});

    browser = await chromium.launch({
        executablePath : chromiumPath(),
        args : [
            '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync'
        ],
    });
    page = await browser.newPage({viewport : {width : 1280, height : 900}});
    page.on('console', (msg) => {
        if (msg.type() === 'error') problems.push(`console error: ${msg.text()}`);
    });
    page.on('pageerror', (err) => problems.push(`page error: ${err.message}`));
    const pageUrl = pathToFileURL(pagePath).href;
    page.on('request', (req) => {
        if (req.url() !== pageUrl) problems.push(`request: ${req.url()}`);
    });
    await page.goto(pageUrl);
    await page.waitForFunction(() => window.replay !== undefined);
});

after(async () => {
    if (browser) await browser.close();
});

test('the page opens on the first shot, as the record has it', async () => {
    assert.deepEqual(await position(), {end : 0, shot : 0});
    assert.deepEqual(await page.evaluate(() => window.replay.stones()), recordStones(0, 0));
    assert.equal(await page.evaluate(() => window.replay.shotCount()), 32);
});

test('buttons and arrow keys step shot by shot and end by end', async () => {
    const press = (key) => () => page.keyboard.press(key);
    const click = (id) => () => page.click(id);
    const steps = [
        [ click('#next-shot'), {end : 0, shot : 1} ],
        [ click('#next-shot'), {end : 0, shot : 2} ],
        [ press('ArrowRight'), {end : 0, shot : 3} ],
        [ press('ArrowLeft'), {end : 0, shot : 2} ],
        [ press('ArrowDown'), {end : 1, shot : 0} ],
        [ press('ArrowLeft'), {end : 0, shot : 15} ],
        [ press('PageDown'), {end : 1, shot : 0} ],
        [ press('ArrowDown'), {end : 1, shot : 0} ], // no end after the last
        [ press('ArrowUp'), {end : 0, shot : 0} ],
        [ press('PageUp'), {end : 0, shot : 0} ],
        [ press('ArrowLeft'), {end : 0, shot : 0} ], // nothing before the first shot
        [ click('#next-end'), {end : 1, shot : 0} ],
        [ click('#prev-end'), {end : 0, shot : 0} ],
    ];
    for (const [step, expected] of steps) {
        await step();
        assert.deepEqual(await position(), expected);
    }
    assert.equal(await page.isDisabled('#prev-shot'), true);
    assert.equal(await page.isDisabled('#prev-end'), true);
    await page.click('#next-shot');
    await settled();
    assert.deepEqual(await page.evaluate(() => window.replay.stones()), recordStones(0, 1));
});

test('a shot moves along its trace and comes to rest where the record says', async () => {
    await page.evaluate(() => window.replay.goTo(1, 6));
    await page.selectOption('#speed', '8');
    const before = await page.evaluate(() => window.replay.stones());
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.evaluate(() => window.replay.animating()), true);
    // Partway the delivered stone is on its way, not yet where it stops.
    await page.waitForFunction(() => window.replay.stones().some((s) => s.slot === 7));
    const moving = await page.evaluate(() => window.replay.stones().find((s) => s.slot === 7));
    const rest = recordStones(1, 7).find((s) => s.slot === 7);
    if (rest) assert.ok(moving.y > rest.y, 'the stone comes from the delivering end');
    await settled();
    const after = await page.evaluate(() => window.replay.stones());
    assert.deepEqual(after, recordStones(1, 7));
    assert.notDeepEqual(after, before);
});

test('the stones of a chosen shot are read back from the sheet itself', async () => {
    await page.selectOption('#speed', '4');
    await page.evaluate(() => window.replay.goTo(1, 11, true));
    await settled();
    const circles = await page.$$eval(
        '#house circle.stone',
        (nodes) => nodes.filter((n) => n.parentNode.getAttribute('visibility') === 'visible')
                       .map((n) => ({
                                slot : Number(n.dataset.slot),
                                x : Number(n.dataset.x),
                                y : Number(n.dataset.y),
                                side : n.dataset.side,
                            })));
    const inPlay = recordStones(1, 11);
    assert.deepEqual(circles, inPlay);
    assert.ok(inPlay.length > 0);
    for (const c of circles) {
        const cx = await page.$eval(`#house circle.stone[data-slot="${c.slot}"]`,
                                    (n) => Number(n.getAttribute('cx')));
        // Seen from the delivering end, sheet x runs from right to left.
        assert.equal(cx, SHEET_WIDTH - c.x);
    }
});

test('details, scoreboard and legend show the game, markup as plain text', async () => {
    await page.keyboard.press('End');
    assert.deepEqual(await position(), {end : 1, shot : 15});
    const details = await page.innerText('#details');
    const last = record.ends[1].shots[15];
    assert.ok(details.includes(last.reply), 'the reply as received');
    const score = new RegExp(`Score so far\\s+A ${record.score.A}, B ${record.score.B}`);
    assert.match(details, score);
    const totals = await page.$$eval('#scoreboard td.total', (n) => n.map((c) => c.textContent));
    assert.deepEqual(totals, [ String(record.score.A), String(record.score.B) ]);
    // The legend names the player by the short form of its command, whose
    // words lose a path's folders ("</b>" reads as one): the markup up to
    // there, as text.
    const shortened = markup.slice(0, markup.indexOf('"'));
    assert.ok((await page.textContent('#legend')).includes(shortened));
    assert.equal(await page.$('#injected'), null);
    await page.screenshot({path : screenshotPath, fullPage : true});
    assert.ok(fs.statSync(screenshotPath).size > 10000);
});

test('later ends and the result stay hidden until the replay reaches them', async () => {
    // The cells' text without the hammer's mark.
    const board = () => page.$$eval('#scoreboard td',
                                    (n) => n.map((c) => c.textContent.replace('\u25cf', '').trim()));
    await page.keyboard.press('Home');
    assert.deepEqual(await position(), {end : 0, shot : 0});
    assert.equal(await page.isVisible('#result'), false);
    // Row A: end 1, end 2, total; row B the same. Nothing scored yet, no
    // hammer shown for the second end.
    const first = await board();
    assert.deepEqual(first, [ '', '', '0', '', '', '0' ]);
    const hammers = await page.$$eval('#scoreboard td', (n) => n.map((c) => c.textContent));
    assert.ok(!hammers[1].includes('\u25cf') && !hammers[4].includes('\u25cf'),
              'the second end shows no hammer yet');

    await page.evaluate(() => window.replay.goTo(0, 15));
    const afterEnd1 = await board();
    const e1 = record.ends[0].score;
    assert.equal(afterEnd1[0], String(e1.A));
    assert.equal(afterEnd1[3], String(e1.B));
    assert.deepEqual([ afterEnd1[2], afterEnd1[5] ], [ String(e1.A), String(e1.B) ]);
    assert.equal(afterEnd1[1] + afterEnd1[4], '', 'end 2 not yet shown');
    assert.equal(await page.isVisible('#result'), false);

    await page.click('#reveal');
    assert.equal(await page.isVisible('#result'), true);
    const all = await board();
    assert.deepEqual([ all[2], all[5] ], [ String(record.score.A), String(record.score.B) ]);
    await page.click('#reveal');
    assert.equal(await page.isVisible('#result'), false);

    await page.keyboard.press('End');
    assert.equal(await page.isVisible('#result'), true);
    assert.match(await page.textContent('#result'), /Result: /);
});

// WCAG's contrast ratio of two "rgb(r, g, b)" colours.
function contrastInPage() {
    const luminance = (css) => {
        const [r, g, b] = css.match(/[\d.]+/g).slice(0, 3).map((v) => {
            const c = Number(v) / 255;
            return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    window.contrast = (a, b) => {
        const [hi, lo] = [ luminance(a), luminance(b) ].sort((x, y) => y - x);
        return (hi + 0.05) / (lo + 0.05);
    };
}

test('every stone stands out on every ring it lies on, and its number on it', async () => {
    await page.evaluate(contrastInPage);
    const low = await page.evaluate(() => {
        const found = [];
        const rings = [...document.querySelectorAll('#house circle.ring') ].map((n) => ({
            r : Number(n.getAttribute('r')),
            cx : Number(n.getAttribute('cx')),
            cy : Number(n.getAttribute('cy')),
            fill : getComputedStyle(n).fill,
        }));
        const ice = getComputedStyle(document.querySelector('#house .ice')).fill;
        const shots = window.replay.shotCount();
        for (let i = 0; i < shots; ++i) {
            window.replay.next();
            for (const c of document.querySelectorAll('#house circle.stone')) {
                if (c.parentNode.getAttribute('visibility') !== 'visible') continue;
                const style = getComputedStyle(c);
                const x = Number(c.getAttribute('cx')), y = Number(c.getAttribute('cy'));
                const outer = Number(c.getAttribute('r')) + Number(style.strokeWidth) / 2;
                // The ice and each painted band the stone's disc reaches into.
                const under = [ ice ];
                rings.forEach((ring, k) => {
                    const d = Math.hypot(x - ring.cx, y - ring.cy);
                    const inner = k + 1 < rings.length ? rings[k + 1].r : 0;
                    if (d - outer < ring.r && d + outer > inner) under.push(ring.fill);
                });
                for (const fill of under) {
                    const ratio = window.contrast(style.stroke, fill);
                    if (ratio < 4.5) found.push(`slot ${c.dataset.slot} band ${ratio.toFixed(2)}`);
                }
                if (Number(style.strokeWidth) < 0.15 * outer) found.push('band too thin');
                const label = c.parentNode.querySelector('.stone-label');
                const ratio = window.contrast(getComputedStyle(label).fill, style.fill);
                if (ratio < 4.5) found.push(`slot ${c.dataset.slot} number ${ratio.toFixed(2)}`);
            }
        }
        return found;
    });
    assert.deepEqual(low, []);
    // And every side's stone against every ring, wherever the game put them.
    const table = await page.evaluate(() => {
        const bands = new Set([...document.querySelectorAll('#house circle.stone') ].map(
            (c) => getComputedStyle(c).stroke));
        const fills = [...document.querySelectorAll('#house circle.ring, #house .ice') ].map(
            (n) => getComputedStyle(n).fill);
        const out = [];
        for (const band of bands) {
            for (const fill of fills) out.push(window.contrast(band, fill));
        }
        return out;
    });
    assert.ok(table.length >= 5 && table.every((ratio) => ratio >= 4.5), JSON.stringify(table));
});

test('stone numbers are legible on a large and on a small window', async () => {
    for (const [width, height] of [[ 1400, 900 ], [ 800, 600 ]]) {
        await page.setViewportSize({width, height});
        await page.evaluate(() => window.replay.goTo(1, 15));
        const sizes = await page.$$eval(
            '#house .stone-label',
            (nodes) => nodes.filter((n) => n.parentNode.getAttribute('visibility') === 'visible')
                           .map((n) => n.getBoundingClientRect().height));
        assert.ok(sizes.length > 0);
        for (const h of sizes) assert.ok(h >= 10, `${width}x${height}: a number ${h} px high`);
    }
    await page.setViewportSize({width : 1280, height : 900});
    assert.match(await page.textContent('.keys'), /Keys: .*shot.*end.*Space/s);
});

test('the details give the shot in units and the sheet names its lines and hack', async () => {
    await page.evaluate(() => window.replay.goTo(0, 3));
    const details = await page.innerText('#details');
    const v = record.ends[0].shots[3].vector;
    assert.ok(details.includes(`${v.x} m/s across`), details);
    assert.ok(details.includes(`${v.y} m/s along`), details);
    assert.match(details, /Spin\s+[01]: (counter-)?clockwise/);
    const names = await page.$$eval('#house .line-label', (n) => n.map((t) => t.textContent));
    assert.deepEqual(names, [ 'back line', 'tee line', 'hog line' ]);
    assert.equal(await page.$$eval('#overview .hack', (n) => n.length), 2);
    assert.match(await page.textContent('.overview-figure figcaption'), /hack/);
});

// The centre of an element of an SVG as the screen shows it, in pixels.
async function centreOnScreen(target, selector) {
    return target.$eval(selector, (n) => {
        const box = n.getBoundingClientRect();
        return {x : box.x + box.width / 2, y : box.y + box.height / 2};
    });
}

test('a clockwise draw curls to the thrower\'s right, on the page and in the diagram', async () => {
    const draw = JSON.parse(fs.readFileSync(curlRecordPath, 'utf8').trim()).ends[0].shots[0];
    assert.equal(draw.vector.spin, 0);
    const [x, y] = draw.stones[0];
    assert.ok(x < 2.375 && y < 11.281, 'clockwise curls toward smaller x, into the house');

    const view = await browser.newPage({viewport : {width : 1280, height : 900}});
    try {
        await view.goto(pathToFileURL(curlPagePath).href);
        await view.waitForFunction(() => window.replay !== undefined);
        assert.deepEqual(await view.evaluate(() => window.replay.position()), {end : 0, shot : 0});
        // The stone's path as the screen shows it, y growing downward.
        const trail = await view.evaluate(() => {
            const line = document.querySelector('#house polyline.trail[data-slot="0"]');
            const m = line.getScreenCTM();
            const out = [];
            for (let i = 0; i < line.points.numberOfItems; ++i) {
                const p = line.points.getItem(i);
                const q = new DOMPoint(p.x, p.y).matrixTransform(m);
                out.push({x : q.x, y : q.y});
            }
            return out;
        });
        assert.ok(trail.length > 10, `a path of ${trail.length} points`);
        const start = trail[0], end = trail[trail.length - 1];
        assert.ok(end.y < start.y, 'the stone travels up the screen, toward the house');
        assert.ok(end.x > start.x + 50, 'and comes to rest to the thrower\'s right');
        // It bends rather than runs straight: every point lies left of the
        // line from the start to the rest point, since the curl grows late.
        for (const p of trail.slice(1, -1)) {
            const onChord = start.x + (end.x - start.x) * (p.y - start.y) / (end.y - start.y);
            assert.ok(p.x < onChord, `(${p.x}, ${p.y}) left of the chord at ${onChord}`);
        }
        const stone = await centreOnScreen(view, '#house circle.stone[data-slot="0"]');
        const centre = await centreOnScreen(view, '#house .centre-line');
        assert.ok(Math.abs(stone.x - end.x) < 1 && stone.x > centre.x + 50);
        assert.match(await view.textContent('#view-caption'), /delivering end/);

        // The end diagram: the same stone right of the centre line, the back
        // line above the tee line, so the stone came up the picture.
        await view.goto(pathToFileURL(path.join(curlSvgDir, 'end-01.svg')).href);
        const svgStone = await centreOnScreen(view, 'circle.stone[data-slot="0"]');
        const svgCentre = await centreOnScreen(view, '.centre-line');
        const back = await centreOnScreen(view, '.back-line');
        const tee = await centreOnScreen(view, '.tee-line');
        assert.ok(svgStone.x > svgCentre.x + 50, JSON.stringify({svgStone, svgCentre}));
        assert.ok(back.y < tee.y);
        assert.match(await view.textContent('text.view'), /delivering end/);
    } finally {
        await view.close();
    }
});

test('a side that says its call shows it, its aim and its win curve', async () => {
    assert.equal(await page.isHidden('#win-figure'), true, 'no curve where no side said a win');
    const infoRecord = JSON.parse(fs.readFileSync(infoRecordPath, 'utf8').trim());
    const shots = infoRecord.ends[0].shots;
    const view = await browser.newPage({viewport : {width : 1280, height : 900}});
    view.on('pageerror', (err) => problems.push(`page error: ${err.message}`));
    try {
        await view.goto(pathToFileURL(infoPagePath).href);
        await view.waitForFunction(() => window.replay !== undefined);
        const goTo = (shot) => view.evaluate((s) => window.replay.goTo(0, s, false), shot);
        for (const shot of shots) {
            await goTo(shot.shot);
            const details = await view.innerText('#details');
            if (shot.side === 'A') {
                assert.ok(shot.info, `the search's call of shot ${shot.shot} is in the record`);
                assert.deepEqual(await view.evaluate(() => window.replay.aim()), shot.info.target);
                assert.match(details, new RegExp(`Call\\s+${shot.info.kind}`));
                assert.match(details, /Win estimate\s+\d+\.\d% for A/);
            } else {
                assert.equal(shot.info, undefined);
                assert.equal(await view.evaluate(() => window.replay.aim()), null);
                assert.doesNotMatch(details, /Call|Win estimate/);
            }
        }
        assert.equal(await view.isVisible('#win-figure'), true);
        assert.deepEqual(await view.evaluate(() => window.replay.winSides()), [ 'A' ]);
        assert.equal((await view.$$('#win-curve circle')).length,
                     shots.filter((s) => s.info && s.info.win !== undefined).length);
        await goTo(shots.filter((s) => s.side === 'A').pop().shot);
        await view.screenshot({path : path.join(outDir, 'info.png'), fullPage : true});
    } finally {
        await view.close();
    }
});

test('no console error, page error or request left the page',
     () => { assert.deepEqual(problems, []); });

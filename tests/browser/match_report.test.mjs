// The match report page in a real browser: a short match is played with the
// built curling-match (--games, --html), its report page is opened in
// headless Chromium, and what it draws and says is compared with the text
// report the same run printed: the curves drawn with a point per game, the
// Elo's band, the bars of the end scores, the tables' numbers, and a link to
// every game's page. Any console error, page error or request for anything
// but the page's own links fails the test.
//
// Environment: MATCH_EXE, PLAYER_EXE (default: build/bin/...), CHROMIUM (default:
// `which chromium`), OUT_DIR (default build/browser-test); the match goes to
// OUT_DIR/report/.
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
const outDir =
    path.join(path.resolve(process.env.OUT_DIR || path.join(root, 'build/browser-test')), 'report');
const gamesPage = path.join(outDir, 'replay.html');
const reportPage = path.join(outDir, 'replay-report.html');
const screenshotPath = path.join(outDir, 'report.png');
const GAMES = 12; // six pairs: enough for an interval from the fifth on

function chromiumPath() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    return execFileSync('which', [ 'chromium' ], {encoding : 'utf8'}).trim();
}

let browser;
let page;
let text; // the text report, from its "Games:" line on
const problems = [];

// The text report's line that starts with `head` (after leading blanks), as
// its words.
function textRow(head, after = '') {
    const from = after ? text.indexOf(after) : 0;
    assert.ok(from >= 0, `no "${after}" in the text report`);
    const line = text.slice(from).split('\n').find((l) => l.startsWith(head));
    assert.ok(line !== undefined, `no line "${head}" in\n${text}`);
    return line.trim().split(/\s+/);
}

// The rows of a table of the page, each as the words of its cells.
async function pageRows(id) {
    return page.$$eval(
        `#${id} tr`,
        (rows) => rows.map(
            (r) => [...r.children].map((c) => c.textContent).join(' ').trim().split(/\s+/)));
}

before(async () => {
    fs.rmSync(outDir, {recursive : true, force : true});
    // The folder of --html is made by the referee.
    const out = execFileSync(match,
                             [
                                 '--games', String(GAMES), '--ends', '2', '--seed', '5',
                                 '--concurrency', '4', '--html', gamesPage, player, player
                             ],
                             {encoding : 'utf8', stdio : [ 'ignore', 'pipe', 'inherit' ]});
    text = out.slice(out.indexOf('Games: '));
    assert.match(out, /Report page: .*replay-report\.html\n/);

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
    const pageUrl = pathToFileURL(reportPage).href;
    page.on('request', (req) => {
        if (req.url() !== pageUrl) problems.push(`request: ${req.url()}`);
    });
    await page.goto(pageUrl);
});

after(async () => {
    if (browser) await browser.close();
});

test('the page holds the text report\'s table', async () => {
    const table = await page.textContent('#match-table');
    const printed = text.slice(0, text.indexOf('\nEnds: ') + 1);
    assert.equal(table, printed);
    assert.match(table, new RegExp(`Games: ${GAMES} of ${GAMES}`));
});

// A chart's series as drawn: its points on the screen and its values.
async function series(key) {
    return page.$eval(`polyline.series[data-series="${key}"]`, (line) => {
        const box = line.getBoundingClientRect();
        return {
            points : line.points.numberOfItems,
            width : box.width,
            values : line.dataset.values.split(' ').map(Number),
        };
    });
}

test('the points and the Elo are drawn over the games, the Elo with its band', async () => {
    const points = {A : await series('points-A'), B : await series('points-B')};
    for (const side of ['A', 'B']) {
        assert.equal(points[side].points, GAMES, `a point a game for ${side}`);
        assert.ok(points[side].width > 300, `${side}'s curve spans the chart`);
        // It ends at the side's points in the table, and never falls.
        const row = textRow(`${side}  `, 'Player   Games');
        assert.equal(points[side].values.at(-1), Number(row[5]));
        const v = points[side].values;
        assert.ok(v.every((x, i) => i === 0 || x >= v[i - 1]));
    }
    const elo = await series('elo');
    assert.equal(elo.points, GAMES - 1, 'from the first pair on');
    const printed =
        text.match(/^Elo A-B: ([+-][\d.]+|[+-]inf), 95% \[([+-][\d.]+), ([+-][\d.]+)\]/m);
    assert.ok(printed, text);
    assert.equal(elo.values.at(-1).toFixed(1), Number(printed[1]).toFixed(1));
    // The band covers the pairs from the fifth on, around the line.
    const band = await page.$eval('polygon.band[data-series="elo-interval"]', (p) => {
        const box = p.getBBox();
        return {corners : p.points.numberOfItems, width : box.width, height : box.height};
    });
    assert.equal(band.corners, 2 * (GAMES - 2 * 5 + 1));
    assert.ok(band.width > 0 && band.height > 10, JSON.stringify(band));
});

test('the tables of ends and clocks give the text report\'s numbers', async () => {
    const hammer = await pageRows('hammer-table');
    assert.deepEqual(hammer.slice(1),
                     [ textRow('A ', 'With the hammer'), textRow('B ', 'With the hammer') ]);
    const rates = await pageRows('rates-table');
    assert.deepEqual(rates.slice(1),
                     [ textRow('A ', 'Player  Conversion'), textRow('B ', 'Player  Conversion') ]);
    const scores = await pageRows('scores-table');
    assert.deepEqual(scores[0], textRow('End score'));
    for (const [i, head] of ['A with', 'A without', 'B with', 'B without'].entries())
        assert.deepEqual(scores[i + 1], textRow(head, 'End score'));
    const clocks = await pageRows('clock-table');
    assert.deepEqual(clocks.slice(1), [ textRow('A ', 'Clock '), textRow('B ', 'Clock ') ]);
});

test('the bars of the end scores are the histogram\'s counts', async () => {
    const labels = textRow('End score').slice(2);
    for (const [key, head] of [[ 'A-hammer', 'A with hammer' ], [ 'A-without', 'A without' ],
                               [ 'B-hammer', 'B with hammer' ], [ 'B-without', 'B without' ]]) {
        const bars = await page.$$eval(`svg[data-series="scores-${key}"] rect.bar`,
                                       (n) => n.map((b) => ({
                                                        label : b.dataset.label,
                                                        count : Number(b.dataset.count),
                                                        height : b.getBBox().height,
                                                    })));
        const counts = textRow(head, 'End score').slice(head.split(' ').length).map(Number);
        assert.deepEqual(bars.map((b) => b.label), labels);
        assert.deepEqual(bars.map((b) => b.count), counts);
        // Taller bars for more ends.
        for (const a of bars) {
            for (const b of bars) {
                if (a.count > b.count) assert.ok(a.height > b.height, `${key} ${a.label}`);
            }
        }
    }
    // The ends with the hammer of one side are those without it of the other.
    const total = (key) => page.$$eval(`svg[data-series="scores-${key}"] rect.bar`,
                                       (n) => n.reduce((s, b) => s + Number(b.dataset.count), 0));
    assert.equal(await total('A-hammer'), await total('B-without'));
    const ends = Number(text.match(/^Ends: (\d+) complete/m)[1]);
    assert.equal((await total('A-hammer')) + (await total('B-hammer')), ends);
});

test('every game has its row and a link to its page, which opens', async () => {
    const rows = await page.$$eval(
        '#games tr[data-index]', (n) => n.map((r) => ({
                                                  index : Number(r.dataset.index),
                                                  href : r.querySelector('a')?.getAttribute('href'),
                                              })));
    assert.equal(rows.length, GAMES);
    for (const {index, href} of rows) {
        assert.equal(href, index === 0 ? 'replay.html' : `replay-${index + 1}.html`);
        assert.ok(fs.existsSync(path.join(outDir, href)), href);
    }
    await page.screenshot({path : screenshotPath, fullPage : true});
    assert.ok(fs.statSync(screenshotPath).size > 10000);
    const view = await browser.newPage();
    try {
        await view.goto(pathToFileURL(reportPage).href);
        await Promise.all(
            [ view.waitForNavigation(), view.click('#games a[href="replay-2.html"]') ]);
        await view.waitForFunction(() => window.replay !== undefined);
        assert.ok(view.url().endsWith('/replay-2.html'));
    } finally {
        await view.close();
    }
});

test('no console error, page error or request left the page',
     () => { assert.deepEqual(problems, []); });

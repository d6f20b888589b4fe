// The Help window shows the whole manual: its chapters and sections, the four tables cell by
// cell, the organism lists and the contents; every formula is typeset by the embedded KaTeX and
// every resource the page loaded came from the application itself, so no network is involved.
await ui.menu('help');
await ui.waitFor(async () => (await ui.windows()).some((w) => w.label === 'helpwin'));
await ui.waitFor(() => ui.eval('helpwin', `return document.readyState === 'complete' &&
    document.fonts.status === 'loaded' && document.querySelector('.katex') !== null;`));

const problems = await ui.eval('helpwin', `
  const problems = [];
  const text = (el) => el ? el.textContent.replace(/\\s+/g, ' ').trim() : null;
  const html = (el) => el ? el.innerHTML.replace(/\\s+/g, ' ').trim() : null;
  const expect = (what, actual, wanted) => {
    if (JSON.stringify(actual) !== JSON.stringify(wanted)) {
      problems.push(what + ': ' + JSON.stringify(actual) + ' instead of ' + JSON.stringify(wanted));
    }
  };

  expect('title', document.title, 'Vexamor - Korisnički priručnik');
  expect('language', document.documentElement.lang, 'hr');

  // chapter headings and, per chapter, its section headings in order; chapters numbered by their
  // place when the manual was first written keep ids chapterN / sectionN-M, the statistics chapter
  // added after chapter 2 has ids of its own
  const statistics = {
    chapter: 'chapter-statistics',
    sections: ['section-ml', 'section-fieller', 'section-gof', 'section-control', 'section-tsk',
      'section-noec-tests', 'section-which-method'],
  };
  const chapters = [
    ['Uvod', ['O programu', 'Ključne značajke', 'Zahtjevi sustava']],
    ['Teorijska osnova', ['LC<sub>50</sub> i EC<sub>50</sub> koncept', 'Statističke metode']],
    ['Statistika za regulatorne prijave', ['Metoda najveće vjerodostojnosti',
      'Fiellerove granice pouzdanosti i faktor g', 'Prilagodba modela i heterogenost', 'Kontrolna skupina',
      'Obrezana Spearman-Kärber metoda', 'NOEC i LOEC statističkim testom', 'Koju metodu odabrati'], statistics],
    ['Detaljni vodič za korištenje', ['Pokretanje programa', 'Unos eksperimentalnih podataka', 'Interpretacija rezultata']],
    ['Napredne značajke', ['Automatsko pamćenje postavki', 'CSV log datoteka', 'PDF izvještaji']],
    ['Rješavanje problema', ['Česte greške i rješenja', 'Preporučene prakse']],
    ['Primjeri korištenja', ['Primjer 1: Akutna toksičnost na Daphnia magna', 'Primjer 2: Inhibicija rasta algi']],
    ['Tehnička dokumentacija', ['Algoritmi i implementacija', 'Struktura podataka']],
    ['Reference i standardi', ['Međunarodni standardi', 'Znanstvena literatura']],
    ['Podrška i kontakt', ['Tehnička podrška', 'Prijava pogrešaka', 'Zahtjevi za nove značajke']],
    ['Licenca i autorska prava', ['Licencni uvjeti', 'Ograničenja odgovornosti', 'Akademska uporaba']],
    ['Dodatci', ['Popis organizama', 'Pregled formula', 'Kratke upute']],
  ];
  expect('chapter count', document.querySelectorAll('.chapter').length, chapters.length);
  let numbered = 0;
  chapters.forEach(([heading, sections, ids]) => {
    const n = ids ? null : ++numbered;
    const chapterId = ids ? ids.chapter : 'chapter' + n;
    const sectionId = (j) => (ids ? ids.sections[j] : 'section' + n + '-' + (j + 1));
    const chapter = document.getElementById(chapterId);
    if (!chapter || !chapter.classList.contains('chapter')) { problems.push('no ' + chapterId); return; }
    expect(chapterId + ' heading', text(chapter.querySelector('h1')), heading);
    sections.forEach((section, j) => {
      const box = document.getElementById(sectionId(j));
      expect(sectionId(j), box && chapter.contains(box) ? html(box.querySelector('h2')) : null, section);
    });
  });
  const order = Array.from(document.querySelectorAll('.chapter')).map((c) => c.id);
  expect('chapter order', order.slice(0, 4), ['chapter1', 'chapter2', 'chapter-statistics', 'chapter3']);

  const subsections = ['Probit analiza', 'Logit analiza', 'Weibull analiza', 'Spearman-Kärber metoda',
    'Osnovni podaci o eksperimentu', 'Unos koncentracija i rezultata', 'Osnovni rezultati', 'Dodatni parametri',
    'Benchmark koncentracije (BMC)', 'Procjena rizika (PNEC)', 'Vizualizacija podataka', 'Priprema podataka',
    'Odabir metode', 'Validacija rezultata', 'Korekcija podataka', 'Bootstrap metoda', 'Vodeni organizmi',
    'Terestrički organizmi', 'Ostali organizmi', 'Transformacije', 'Regresijska jednadžba',
    'Izračun LC<sub>50</sub>', 'Brzi početak - 5 koraka'];
  expect('sub-sections', Array.from(document.querySelectorAll('.chapter h3')).map(html), subsections);

  // the four tables, every cell
  const tables = {
    'Tablica 1: Primjer unosa podataka': [
      ['Koncentracije', 'Izloženo', 'Uginulo'],
      ['0.1', '20', '0'], ['0.5', '20', '2'], ['1.0', '20', '5'], ['5.0', '20', '15'], ['10.0', '20', '20']],
    'Tablica 2: PNEC vrijednosti i faktori sigurnosti': [
      ['Ekosustav', 'Faktor sigurnosti', 'Formula'],
      ['Akvatički', '1000', 'POD/1000'], ['Terestrički', '1000', 'POD/1000'], ['Sediment', '10', 'POD/10']],
    'Tablica 3: Česte greške i njihova rješenja': [
      ['Greška', 'Rješenje'],
      ['Spearman-Kärber metoda zahtijeva barem 3 koncentracije.', 'Unesite barem tri koncentracije ili odaberite drugu metodu'],
      ['Smrtnost u kontroli je 50 % ili veća; test nije moguće analizirati.', 'Test nije valjan; provjerite redak kontrole (koncentracija 0)'],
      ['Metoda najveće vjerodostojnosti zahtijeva barem dvije koncentracije s djelomičnim odgovorom (uginuo je dio organizama, ali ne svi); s ovim podacima procjena ne postoji ili joj se ne može vjerovati.', 'Odaberite obrezanu Spearman-Kärber metodu'],
      ['Procijenjeni nagib nije pozitivan: učinak ne raste s koncentracijom, pa LC50 nije moguće procijeniti.', 'Provjerite jesu li stupci Izloženo i Uginulo zamijenjeni'],
      ['Zadano obrezivanje je premalo za ove podatke. Najmanje potrebno obrezivanje: 20.00 %.', 'Ostavite obrezivanje programu ili zadajte barem navedeno'],
      ['Obrezani Spearman-Kärber nije moguć: smrtnost ne obuhvaća raspon ni uz obrezivanje manje od 50 %.', 'Podaci ne sadrže učinak oko 50 %; ponovite test s drugim koncentracijama']],
    'Tablica 4: Matematičke transformacije za različite metode': [
      ['Metoda', 'Transformacija'],
      ['Probit', 'Y = Φ<sup>-1</sup>(p) + 5'], ['Logit', 'Y = ln(p/(1-p))'], ['Weibull', 'Y = -ln(-ln(p))']],
  };
  const shown = Array.from(document.querySelectorAll('main table'));
  expect('table captions', shown.map((t) => text(t.caption)), Object.keys(tables));
  for (const table of shown) {
    // quoted program messages are compared by their text (the quotation marks are the style's)
    const cells = Array.from(table.rows).map((row) => Array.from(row.cells)
      .map((cell) => (cell.querySelector('q.message') ? text(cell) : html(cell))));
    expect(text(table.caption), cells, tables[text(table.caption)]);
  }

  // organism lists: bold italic scientific name, a dash, the common name and guideline
  const organisms = {
    'Vodeni organizmi': ['Daphnia magna - velika vodenbuha (OECD 202)', 'Ceriodaphnia dubia - mala vodenbuha',
      'Danio rerio - zebrica (OECD 203)', 'Oryzias latipes - japanska medaka', 'Pimephales promelas - crnoglavi klen',
      'Pseudokirchneriella subcapitata - zelena alga (OECD 201)', 'Desmodesmus subspicatus - zelena alga',
      'Lemna minor - mala vodena leća (OECD 221)'],
    'Terestrički organizmi': ['Eisenia fetida - gujavica kompoštarka (OECD 207)', 'Eisenia andrei - crvena gujavica',
      'Enchytraeus crypticus - enhitreida (OECD 220)', 'Folsomia candida - skokun (OECD 232)',
      'Lactuca sativa - salata', 'Avena sativa - zob', 'Brassica napus - uljana repica'],
    'Ostali organizmi': ['Apis mellifera - medonosna pčela', 'Bombus terrestris - bumbar',
      'Xenopus laevis - afrička žaba', 'Chlorella vulgaris - klorela'],
  };
  for (const h3 of document.querySelectorAll('#section11-1 h3')) {
    const list = h3.nextElementSibling;
    const items = Array.from(list.children);
    expect(text(h3), items.map(text), organisms[text(h3)]);
    if (!items.every((li) => li.querySelector('strong > em'))) problems.push(text(h3) + ': a name is not bold italic');
  }

  // contents: twelve chapters, sections for the first six only
  const tocChapters = Array.from(document.querySelectorAll('#toc > ol > li'));
  expect('contents chapters', tocChapters.map((li) => text(li.querySelector('a'))), chapters.map((c) => c[0]));
  expect('contents sections per chapter', tocChapters.map((li) => li.querySelectorAll(':scope ol a').length),
    [3, 2, 7, 3, 3, 2, 0, 0, 0, 0, 0, 0]);
  expect('contents section 2.1', text(document.querySelector('#toc a[href="#section2-1"]')), 'LC₅₀ i EC₅₀ koncept');
  expect('contents heading', text(document.querySelector('#toc h2')), 'Sadržaj');
  for (const link of document.querySelectorAll('#toc a')) {
    if (!document.querySelector(link.getAttribute('href'))) problems.push('dead contents link ' + link.getAttribute('href'));
  }

  // formulas: typeset in every equation box, no TeX source or KaTeX error left
  const boxes = Array.from(document.querySelectorAll('.equation'));
  if (boxes.length < 8) problems.push('only ' + boxes.length + ' equation boxes');
  boxes.forEach((box, i) => {
    if (!box.querySelector('.katex-display .katex-html')) problems.push('equation ' + i + ' not typeset: ' + text(box));
  });
  if (document.querySelector('.katex-error')) problems.push('KaTeX error: ' + text(document.querySelector('.katex-error')));
  if (/\\\\\\[|\\\\\\(/.test(document.querySelector('main').innerText)) problems.push('TeX delimiters left in the text');
  if (!document.fonts.check('16px KaTeX_Main')) problems.push('KaTeX_Main font not loaded');

  // offline: everything the page loaded came from the application's own scheme
  const foreign = performance.getEntriesByType('resource').map((e) => e.name)
    .concat(Array.from(document.querySelectorAll('[src], link[href]')).map((e) => e.src || e.href))
    .filter((url) => !url.startsWith('vexamor://app/'));
  if (foreign.length) problems.push('resources from outside: ' + foreign.join(', '));
  const images = Array.from(document.images);
  if (!images.length || !images.every((img) => img.complete && img.naturalWidth > 0)) problems.push('an image did not load');
  expect('artwork size', [images[0].naturalWidth, images[0].naturalHeight], [372, 395]);

  // the other embedded images, at the sizes the windows and pages rely on
  const sizeOf = (src) => new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve([img.naturalWidth, img.naturalHeight]);
    img.onerror = () => resolve(null);
    img.src = src;
  });
  expect('embedded image sizes', await Promise.all(['orvak_logo.png', 'orvak_logo_mali.png', 'icon32.png'].map(sizeOf)),
    [[2953, 1156], [2953, 1156], [32, 32]]);
  return problems;`);

await ui.snapshot('helpwin', 'help_manual_title.png');
await ui.eval('helpwin', `document.getElementById('chapter2').scrollIntoView({ behavior: 'instant' });
  window.scrollBy({ top: 900, behavior: 'instant' });`);
await ui.snapshot('helpwin', 'help_manual_formulas.png');

if (problems.length) throw new Error(problems.join('\n'));
return 'ok';

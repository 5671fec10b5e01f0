#pragma once

namespace lm
{
    // Empty parts, for a page that has nothing of a kind.
    struct NoPublished {};
    struct NoTables {};
    struct NoStore {};
    struct NoCallbacks {};

    // Everything a page may reach, handed to it by the editor when the editor
    // builds it. A page never looks into the processor itself: what it reads
    // and writes is named here, so a page can be built in a test from a
    // context filled by hand.
    //
    //  Params     a struct of named ParamRef fields, one per parameter the page
    //             reads or writes (value, shown value with gestures, writes in
    //             host change gestures).
    //  Published  the plain struct of values the page's engine publishes after
    //             each block (levels, displays); read-only for the page. Fields
    //             shared with the audio thread are relaxed atomics.
    //  Tables     pointers to the shared tables the page reads or writes (orders,
    //             band tables, masks), each with the hand-over rule it documents.
    //  Store      the page's engine preset store (message thread).
    //  Callbacks  a struct of std::function fields: editor actions the page may
    //             call (hover tips, randomise, reset, gesture record / stop);
    //             an empty one is skipped.
    //
    // The editor owns what the pointers point to and outlives the page.
    template <typename Params,
              typename Published = NoPublished,
              typename Tables = NoTables,
              typename Store = NoStore,
              typename Callbacks = NoCallbacks>
    struct PageContext
    {
        using ParamsType = Params;
        using PublishedType = Published;
        using TablesType = Tables;
        using StoreType = Store;
        using CallbacksType = Callbacks;

        Params params {};
        const Published* published = nullptr;
        Tables tables {};
        Store* presets = nullptr;
        Callbacks callbacks {};
    };
}

// Members that most tasks leave empty, kept as one pointer each: the storage
// is made when something is first stored, so an empty member costs eight
// bytes of the task instead of a whole container.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A std::vector's usual interface over storage made on first write. Reading
// an empty one allocates nothing; get(), the vector itself to be changed in
// place, makes the storage.
template <class T>
class LazyVector {
public:
    using Vector = std::vector<T>;
    using value_type = T;
    using size_type = typename Vector::size_type;
    using iterator = typename Vector::iterator;
    using const_iterator = typename Vector::const_iterator;
    using reference = T&;
    using const_reference = const T&;

    LazyVector() = default;
    // Starts without storage and assigns, so the copy gets a vector of its own, or none when the
    // other is empty.
    LazyVector(const LazyVector& other) { *this = other; }
    // Moving hands over the pointer: the source is left without storage, which is a valid empty
    // state.
    LazyVector(LazyVector&& other) noexcept = default;
    LazyVector(Vector values) { *this = std::move(values); }
    LazyVector(std::initializer_list<T> values) { *this = Vector(values); }

    LazyVector& operator=(const LazyVector& other)
    {
        // Goes through view(), so a source whose storage is made but empty leaves none here.
        if (this != &other)
            *this = other.view();
        return *this;
    }
    LazyVector& operator=(LazyVector&& other) noexcept = default;
    // An empty value drops the storage; otherwise a vector already made is assigned in place, and
    // only a first value allocates a new one.
    LazyVector& operator=(const Vector& values)
    {
        if (values.empty())
            values_.reset();
        else if (values_)
            *values_ = values;
        else
            values_ = std::make_unique<Vector>(values);
        return *this;
    }
    LazyVector& operator=(Vector&& values)
    {
        if (values.empty())
            values_.reset();
        else if (values_)
            *values_ = std::move(values);
        else
            values_ = std::make_unique<Vector>(std::move(values));
        return *this;
    }
    LazyVector& operator=(std::initializer_list<T> values) { return *this = Vector(values); }

    // The values (an empty vector when none were stored).
    const Vector& view() const { return values_ ? *values_ : Empty(); }
    // The reference leads to this object's storage or to the shared empty vector; in the first
    // case it ends when the storage is dropped.
    operator const Vector&() const { return view(); }
    // The vector itself, made when there is none.
    Vector& get()
    {
        // Storage made here stays even if the caller adds nothing, so stored() can be true while
        // empty() is too.
        if (!values_)
            values_ = std::make_unique<Vector>();
        return *values_;
    }

    // Whether the storage is made (it goes again when emptied by
    // assignment, resize or clear).
    bool stored() const { return values_ != nullptr; }
    bool empty() const { return !values_ || values_->empty(); }
    size_type size() const { return values_ ? values_->size() : 0; }
    // Unchecked like std::vector: i must be below size(), and without storage there is no valid i.
    const T& operator[](size_type i) const { return (*values_)[i]; }
    T& operator[](size_type i) { return (*values_)[i]; }
    const T& at(size_type i) const { return view().at(i); }
    // Goes through get(), so an empty member throws std::out_of_range instead of following a null
    // pointer; the storage made on the way stays.
    T& at(size_type i) { return get().at(i); }
    // front() and back() need at least one element.
    const T& front() const { return values_->front(); }
    T& front() { return values_->front(); }
    const T& back() const { return values_->back(); }
    T& back() { return values_->back(); }
    const T* data() const { return values_ ? values_->data() : nullptr; }
    T* data() { return values_ ? values_->data() : nullptr; }

    // Without storage the const iterators come from the shared empty vector, so begin() equals
    // end() and a loop runs zero times.
    const_iterator begin() const { return view().begin(); }
    const_iterator end() const { return view().end(); }
    const_iterator cbegin() const { return view().begin(); }
    const_iterator cend() const { return view().end(); }
    // Without storage both ends are value-initialized iterators, which compare equal. They do not
    // belong to the shared empty vector, so a const and a non-const iterator must not be paired.
    iterator begin() { return values_ ? values_->begin() : iterator(); }
    iterator end() { return values_ ? values_->end() : iterator(); }

    // Frees the memory too, unlike std::vector::clear: the capacity is lost.
    void clear() { values_.reset(); }
    void reserve(size_type n)
    {
        // reserve(0) must not make storage; a larger n makes it while there are still no elements.
        if (n > 0)
            get().reserve(n);
    }
    void resize(size_type n)
    {
        if (n == 0)
            values_.reset();
        else
            get().resize(n);
    }
    void resize(size_type n, const T& value)
    {
        if (n == 0)
            values_.reset();
        else
            get().resize(n, value);
    }
    void push_back(const T& value) { get().push_back(value); }
    void push_back(T&& value) { get().push_back(std::move(value)); }
    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        return get().emplace_back(std::forward<Args>(args)...);
    }
    // Needs an element. Taking the last one leaves the storage made but empty.
    void pop_back() { values_->pop_back(); }
    // With no storage yet, `at` can only be the (empty) start or end.
    iterator insert(const_iterator at, const T& value)
    {
        // `at` cannot belong to the vector made here, so it is replaced by that vector's own
        // begin().
        if (!values_) {
            Vector& made = get();
            return made.insert(made.begin(), value);
        }
        return values_->insert(at, value);
    }
    iterator insert(const_iterator at, T&& value)
    {
        if (!values_) {
            Vector& made = get();
            return made.insert(made.begin(), std::move(value));
        }
        return values_->insert(at, std::move(value));
    }
    template <class It>
    iterator insert(const_iterator at, It first, It last)
    {
        // An empty range still makes the storage.
        if (!values_) {
            Vector& made = get();
            return made.insert(made.begin(), first, last);
        }
        return values_->insert(at, first, last);
    }
    iterator erase(const_iterator at) { return values_->erase(at); }
    iterator erase(const_iterator first, const_iterator last)
    {
        // Erasing begin() to end() of a member without storage does nothing; the result equals
        // end().
        return values_ ? values_->erase(first, last) : iterator();
    }
    // Only the pointers change hands: no element is moved or copied.
    void swap(LazyVector& other) noexcept { values_.swap(other.values_); }
    void swap(Vector& values)
    {
        // Two empty sides have nothing to exchange, and get() would make storage for it.
        if (values.empty() && !values_)
            return;
        get().swap(values);
        // The other side may have been empty: {1, 2} swapped with {} gives the elements away and
        // drops the storage left here.
        if (values_->empty())
            values_.reset();
    }

    // Compared through view(), so no storage and storage made but empty are equal.
    friend bool operator==(const LazyVector& a, const LazyVector& b) { return a.view() == b.view(); }
    friend bool operator==(const LazyVector& a, const Vector& b) { return a.view() == b; }

private:
    static const Vector& Empty()
    {
        // One vector per T, shared by all empty members, so that view() can return a reference
        // without allocating.
        static const Vector empty;
        return empty;
    }
    // Null means empty, but an empty member need not be null: get(), pop_back and erase can leave
    // an empty vector.
    std::unique_ptr<Vector> values_;
};

// A byte string kept the same way: empty costs no storage.
class LazyBytes {
public:
    LazyBytes() = default;
    LazyBytes(const LazyBytes& other) { *this = other; }
    LazyBytes(LazyBytes&& other) noexcept = default;
    LazyBytes(std::string text) { *this = std::move(text); }

    LazyBytes& operator=(const LazyBytes& other)
    {
        if (this != &other)
            *this = other.view();
        return *this;
    }
    LazyBytes& operator=(LazyBytes&& other) noexcept = default;
    // The same three cases as in LazyVector: drop, reuse or make the storage.
    LazyBytes& operator=(const std::string& text)
    {
        if (text.empty())
            text_.reset();
        else if (text_)
            *text_ = text;
        else
            text_ = std::make_unique<std::string>(text);
        return *this;
    }
    LazyBytes& operator=(std::string&& text)
    {
        if (text.empty())
            text_.reset();
        else if (text_)
            *text_ = std::move(text);
        else
            text_ = std::make_unique<std::string>(std::move(text));
        return *this;
    }
    // The text ends at its first zero byte; bytes that may contain zeros must come as a
    // std::string. The pointer must not be null.
    LazyBytes& operator=(const char* text) { return *this = std::string(text); }

    const std::string& view() const { return text_ ? *text_ : Empty(); }
    operator const std::string&() const { return view(); }
    // The view is valid only until the text is changed or cleared.
    operator std::string_view() const { return view(); }

    bool stored() const { return text_ != nullptr; }
    bool empty() const { return !text_ || text_->empty(); }
    size_t size() const { return text_ ? text_->size() : 0; }
    // Not null even without storage, unlike LazyVector::data(): it then points at the shared empty
    // string.
    const char* data() const { return view().data(); }
    const char* c_str() const { return view().c_str(); }
    void clear() { text_.reset(); }

    friend bool operator==(const LazyBytes& a, const LazyBytes& b) { return a.view() == b.view(); }
    friend bool operator==(const LazyBytes& a, const std::string& b) { return a.view() == b; }

private:
    static const std::string& Empty()
    {
        static const std::string empty;
        return empty;
    }
    // Null exactly when the text is empty: assignments drop empty text, and the string is not
    // handed out for changing.
    std::unique_ptr<std::string> text_;
};
